#pragma once
// Start at login on Windows: the value of the program in the user's Run key, the quoted
// path of the running program, and beside it the switch that the Task Manager keeps in
// Explorer\StartupApproved\Run (a 12-byte binary value whose first byte is odd when the
// user turned the program off there).
#include <memory>
#include <string>

#include "platform/StartAtLogin.h"

namespace platform {

struct RunValuePlace {
    std::wstring runKey;       // under HKEY_CURRENT_USER
    std::wstring approvedKey;  // under HKEY_CURRENT_USER
    std::wstring valueName;
};

// The user's keys and the value name "Quillbox" (the installer writes the same value).
RunValuePlace UserRunValuePlace();

// The value in place for the program at program.
std::unique_ptr<StartAtLogin> CreateRunValue(RunValuePlace place, std::wstring program);

}  // namespace platform
