/*
 * Works out the user's folders from environment variables, with the password database as the
 * second source for the home folder, and turns free names into path parts. Nothing is cached: each
 * call reads the environment again.
 */
#include "platform/posix/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// A relative value counts as unset, because its meaning would change with the working directory.
std::string AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : "";
}

std::string FolderFromVariable(const char* name, const char* underHome)
{
    const std::string folder = AbsoluteVariable(name);
    return folder.empty() ? UserHomeFolder() + "/" + underHome : folder;
}

}  // namespace

std::string UserHomeFolder()
{
    std::string home = AbsoluteVariable("HOME");
    if (home.empty()) {
        std::vector<char> buffer(16384);
        // The strings of entry lie inside buffer, so pw_dir is copied into home before buffer
        // goes. A zero result with found still null means the user has no entry.
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    // "/home/ann/" becomes "/home/ann". A lone "/" survives the loop and is then reported as no
    // home.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home.empty() || home == "/" ? "" : home;
}

std::string UserConfigFolder() { return FolderFromVariable("XDG_CONFIG_HOME", ".config"); }

std::string UserDataFolder() { return FolderFromVariable("XDG_DATA_HOME", ".local/share"); }

std::string UserStateFolder()
{
    const std::string state = AbsoluteVariable("XDG_STATE_HOME");
    if (!state.empty())
        return state;
    const std::string home = UserHomeFolder();
    return home.empty() ? "" : home + "/.local/state";
}

std::string PathPartOf(const std::string& name)
{
    std::string part = name;
    for (char& c : part) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    // These would name the folder itself or its parent; ".." becomes "_.." and an empty name "_".
    if (part.empty() || part == "." || part == "..")
        part = "_" + part;
    return part;
}

}  // namespace platform
