#pragma once
// Synchronous sound through libcanberra: a sound file (WAV or Ogg Vorbis), or the sound
// theme's "message-new-email" event when the file is not there. The call returns when
// the sound has finished (or after a bound that no real sound reaches).
#include <string>

namespace platform {

enum class SoundResult {
    Played,       // the file, to its end
    PlayedEvent,  // the theme's event sound instead
    Failed,       // no sound at all; error holds the libcanberra error code
};

// path is UTF-8; empty means the event sound.
SoundResult PlaySoundSynchronously(const std::string& path, int& error);

}  // namespace platform
