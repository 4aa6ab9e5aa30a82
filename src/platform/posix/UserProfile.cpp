// The user's profile on Linux: $XDG_CONFIG_HOME/<company>/<application>.conf.
#include <unistd.h>

#include "platform/Profile.h"
#include "platform/posix/FileProfile.h"
#include "platform/posix/PrivateFiles.h"
#include "platform/posix/UserFolders.h"

namespace platform {

std::string UserProfilePath(const std::string& company, const std::string& application)
{
    // PathPartOf runs on each name separately, so a '/' inside one cannot add a folder level; the
    // separators here are the only ones added.
    return UserConfigFolder() + "/" + PathPartOf(company) + "/" + PathPartOf(application) + ".conf";
}

std::unique_ptr<Profile> OpenUserProfile(const std::string& company, const std::string& application)
{
    return std::make_unique<FileProfile>(UserProfilePath(company, application));
}

std::string DefaultApplicationName()
{
    char target[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length;
    // a longer path is cut at 4095 bytes without an error.
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target - 1);
    if (length <= 0)
        return "quillbox";
    std::string name = BaseNameOf(std::string(target, static_cast<std::size_t>(length)));
    const std::string deleted = " (deleted)";  // the program was replaced while it runs
    // "quillbox (deleted)" has 18 characters and loses the last 10, leaving "quillbox"; a name
    // that is only the suffix is kept.
    if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
        name.erase(name.size() - deleted.size());
    return name.empty() ? "quillbox" : name;
}

}  // namespace platform
