#pragma once
// Start at login on a Linux desktop: an XDG autostart entry, quillbox.desktop, in the
// user's autostart folder. The user's file stands for the entry of that name in every
// other folder; Hidden=true (or GNOME's X-GNOME-Autostart-enabled=false) turns an entry
// off. The file is one of its own (a link there is replaced), its Exec the program's path.
#include <memory>
#include <string>
#include <vector>

#include "platform/StartAtLogin.h"

namespace platform {

struct AutostartFolders {
    std::string user;                 // $XDG_CONFIG_HOME/autostart
    std::vector<std::string> system;  // each of $XDG_CONFIG_DIRS with /autostart, first first
};

// The folders of the current environment.
AutostartFolders UserAutostartFolders();

// The entry for the program at program (an absolute UTF-8 path) in folders.
std::unique_ptr<StartAtLogin> CreateAutostartEntry(AutostartFolders folders, std::string program);

// The path as one argument of a desktop entry's Exec value: quoted, with the escapes of
// a quoted argument and then of a string value; false when the path holds a character
// that a desktop entry cannot carry (a control character, a byte that is not UTF-8).
bool ExecArgumentOf(const std::string& path, std::string& argument);

}  // namespace platform
