#pragma once
// The password that --set-password stores, read from its user: from the terminal when
// standard input is one, after a prompt on standard error and with the echo off (back on
// also when a signal ends the program meanwhile); else the first line of standard input,
// as a script pipes it in. The line's end is no part of it.
#include <string>

namespace shell_service {

// False when nothing could be read (standard input at its end at once).
bool ReadPassword(const std::string& prompt, std::string& password);

// Overwrites a secret's bytes before it goes.
void Wipe(std::string& secret);

}  // namespace shell_service
