// The program's state files in the user's state folder, readable by the user alone.
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>

#include "platform/LocalFiles.h"
#include "platform/posix/PrivateFiles.h"
#include "platform/posix/UserFolders.h"

namespace platform {

namespace {

// The folder in UTF-8, "" when the user has no home. The temporary files that a program
// killed while it wrote left there are removed the first time a process comes to it.
std::string StateFolder()
{
    const std::string state = UserStateFolder();
    if (state.empty())
        return "";
    const std::string folder = state + "/quillbox";
    static std::mutex mutex;
    static std::set<std::string> swept;
    const std::lock_guard<std::mutex> lock(mutex);
    if (swept.insert(folder).second)
        RemoveLeftoverTemporaries(folder);
    return folder;
}

}  // namespace

StateFile ReadStateFile(const std::string& name, std::size_t maxBytes)
{
    StateFile file;
    const std::string folder = StateFolder();
    if (folder.empty()) {
        file.status = StateFile::Status::Unreadable;
        file.failure = "the user has no home folder to keep it in";
        return file;
    }
    const std::string path = folder + "/" + PathPartOf(name);
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && status.st_uid != ::geteuid()) {
        // Only a file of this user may say what was forwarded already.
        file.status = StateFile::Status::NotOwn;
        file.failure = path + " belongs to another user";
        return file;
    }
    FileFailure failure;
    switch (ReadSmallFile(path, maxBytes, file.bytes, failure)) {
    case SmallFile::Read:
        file.status = StateFile::Status::Read;
        break;
    case SmallFile::Missing:
        file.status = StateFile::Status::Missing;
        break;
    case SmallFile::Oversized:
        file.status = StateFile::Status::Unreadable;
        file.failure = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        break;
    case SmallFile::Unreadable:
        file.status = StateFile::Status::Unreadable;
        file.failure = failure;
        break;
    }
    return file;
}

bool ReplaceStateFile(const std::string& name, const std::string& bytes, std::string& failure)
{
    const std::string folder = StateFolder();
    if (folder.empty()) {
        failure = "the user has no home folder to keep it in";
        return false;
    }
    FileFailure why;
    if (MakePrivateFolders(folder, why) && ReplaceFileAtomically(folder + "/" + PathPartOf(name), bytes, why))
        return true;
    failure = why;
    return false;
}

}  // namespace platform
