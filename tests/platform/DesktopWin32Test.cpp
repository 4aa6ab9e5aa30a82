#ifdef _WIN32
// The shell's "Open" on Windows with paths in any script: the program a click or new mail
// starts, wherever the user keeps it.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "fakes/TempDir.h"
#include "platform/Desktop.h"
#include "platform/win32/WideText.h"

TEST(DesktopWin32, ShellOpenStartsAProgramWhosePathHoldsAnyScript)
{
    TempDir dir;
    const std::string folder = dir.File("Почта 邮件 ✉📬");
    ASSERT_TRUE(::CreateDirectoryW(platform::Wide(folder).c_str(), nullptr));
    const std::string marker = folder + "\\started.txt";
    // A batch file the shell hands to its command processor; it leaves a file beside it.
    WriteFileBytes(folder + "\\Zoë.cmd", "@echo started> \"%~dp0started.txt\"\r\n");

    platform::SystemDesktop().ShellOpen(folder + "\\Zoë.cmd", platform::SHOW_MINIMIZE);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!FileExists(marker) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(FileExists(marker)) << "the program under " << folder << " did not run";
}
#endif  // _WIN32
