#pragma once
// What a check does to the desktop besides the tray: a sound and the shell's "Open".
#include <string>

namespace platform {

// Show commands handed to the shell with a file to open.
constexpr int SHOW_NORMAL = 1;     // SW_SHOWNORMAL
constexpr int SHOW_MAXIMIZED = 3;  // SW_SHOWMAXIMIZED
constexpr int SHOW_MINIMIZE = 6;   // SW_MINIMIZE

class Desktop {
public:
    virtual ~Desktop() = default;
    // Plays the named sound file and returns when it has finished. An empty or missing
    // file plays the platform's default sound. Failures are not reported.
    virtual void PlaySoundFile(const std::string& path) = 0;
    // Opens a program, document or web address the way the desktop's shell does.
    // Failures are not reported.
    virtual void ShellOpen(const std::string& file, int showCommand) = 0;
};

// The real desktop of this platform.
Desktop& SystemDesktop();

}  // namespace platform
