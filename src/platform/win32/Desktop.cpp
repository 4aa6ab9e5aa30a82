#include "platform/Desktop.h"

#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include "platform/win32/WideText.h"

namespace platform {

namespace {

class WindowsDesktop final : public Desktop {
public:
    // Synchronous: returns when the sound has finished. A missing file plays the
    // system's default sound, which PlaySound does by itself.
    void PlaySoundFile(const std::string& path) override
    {
        ::PlaySoundW(Wide(path).c_str(), nullptr, SND_FILENAME);
    }

    void ShellOpen(const std::string& file, int showCommand) override
    {
        ::ShellExecuteW(nullptr, L"Open", Wide(file).c_str(), nullptr, nullptr, showCommand);
    }
};

}  // namespace

Desktop& SystemDesktop()
{
    static WindowsDesktop desktop;
    return desktop;
}

}  // namespace platform
