#pragma once
// The user's base folders as the XDG base directory rules name them: the variable when it
// holds an absolute path, else the folder under the home directory.
#include <string>

namespace platform {

std::string UserHomeFolder();
std::string UserConfigFolder();  // $XDG_CONFIG_HOME or ~/.config
std::string UserDataFolder();    // $XDG_DATA_HOME or ~/.local/share
std::string UserStateFolder();   // $XDG_STATE_HOME or ~/.local/state; "" without a home

// A name made safe to be one part of a path (no '/', not "." or "..").
std::string PathPartOf(const std::string& name);

}  // namespace platform
