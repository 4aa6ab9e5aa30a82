#pragma once
// Whether the desktop starts the program when the user logs in: the entry that the
// desktop reads at login, read, made and removed here. The settings sheet shows what is
// found here when it opens, not a value of the profile, since the user can change it
// outside the program too (the desktop's own settings, the Task Manager).
#include <string>

namespace platform {

class StartAtLogin {
public:
    virtual ~StartAtLogin() = default;
    // The desktop starts the program at login as things stand now.
    virtual bool IsEnabled() = 0;
    // Makes the desktop start the running program at login, or no longer; false with the
    // cause when that could not be done.
    virtual bool SetEnabled(bool enable, std::string& failure) = 0;
};

// The desktop's own entry for the running program.
StartAtLogin& SystemStartAtLogin();

}  // namespace platform
