#include "platform/posix/sound-player/SoundPlayer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <canberra.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char* const kEventSound = "message-new-email";
// No notification sound lasts this long; a sound server that never reports the end
// of play must not hold the program for ever.
const auto kLongestSound = std::chrono::seconds(60);
const std::uint32_t kSoundId = 1;

// The end of one play, reported by libcanberra from a thread of its own.
struct PlayEnd {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int error = CA_SUCCESS;
};

void OnPlayEnd(ca_context*, std::uint32_t, int error, void* data)
{
    auto* end = static_cast<PlayEnd*>(data);
    std::lock_guard<std::mutex> lock(end->mutex);
    end->done = true;
    end->error = error;
    end->ended.notify_all();
}

bool IsReadableFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

// Plays one sound, a file or an event id, on context and waits for its end.
int PlayAndWait(ca_context* context, const char* property, const std::string& value)
{
    ca_proplist* properties = nullptr;
    if (ca_proplist_create(&properties) != CA_SUCCESS)
        return CA_ERROR_OOM;
    ca_proplist_sets(properties, property, value.c_str());
    ca_proplist_sets(properties, CA_PROP_EVENT_DESCRIPTION, "New mail");
    // A file chosen by the user is played from the file each time, not kept by the server.
    if (property == std::string(CA_PROP_MEDIA_FILENAME))
        ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "never");

    PlayEnd end;
    int result = ca_context_play_full(context, kSoundId, properties, OnPlayEnd, &end);
    ca_proplist_destroy(properties);
    if (result == CA_SUCCESS) {
        std::unique_lock<std::mutex> lock(end.mutex);
        if (!end.ended.wait_for(lock, kLongestSound, [&end] { return end.done; })) {
            lock.unlock();
            ca_context_cancel(context, kSoundId);
            lock.lock();
            end.ended.wait_for(lock, std::chrono::seconds(5), [&end] { return end.done; });
            result = CA_ERROR_CANCELED;
        } else {
            result = end.error;
        }
    }
    return result;
}

}  // namespace

SoundResult PlaySoundSynchronously(const std::string& path, int& error)
{
    // A context per sound: between checks the program holds no connection to the sound
    // server and no thread of libcanberra's.
    ca_context* context = nullptr;
    error = ca_context_create(&context);
    if (error != CA_SUCCESS)
        return SoundResult::Failed;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Quillbox", CA_PROP_APPLICATION_ID, "quillbox",
                            nullptr);

    SoundResult outcome = SoundResult::Failed;
    if (IsReadableFile(path)) {
        error = PlayAndWait(context, CA_PROP_MEDIA_FILENAME, path);
        if (error == CA_SUCCESS)
            outcome = SoundResult::Played;
    }
    // An empty setting, a missing file or one that cannot be played: the platform's
    // default sound, as the system plays it.
    if (outcome == SoundResult::Failed && error != CA_ERROR_CANCELED) {
        error = PlayAndWait(context, CA_PROP_EVENT_ID, kEventSound);
        if (error == CA_SUCCESS)
            outcome = SoundResult::PlayedEvent;
    }
    ca_context_destroy(context);
    return outcome;
}

}  // namespace platform
