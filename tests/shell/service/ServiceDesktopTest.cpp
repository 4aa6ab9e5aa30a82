// New mail on a machine without a desktop: the new-mail program starts; a document or a
// web address has no desktop opener to go to, and no sound plays.
#include "shell/service/ServiceDesktop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"

namespace {

void WriteScript(const std::string& path, const std::string& marker)
{
    WriteFileBytes(path, "#!/bin/sh\necho ran > '" + marker + "'\n");
    ::chmod(path.c_str(), 0700);
}

bool Appears(const std::string& path)
{
    for (int i = 0; i < 200 && !FileExists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return FileExists(path);
}

TEST(ServiceDesktop, StartsANewMailProgramAndNoDesktopOpener)
{
    TempDir dir;
    WriteScript(dir.File("on-new-mail"), dir.File("program.ran"));
    WriteScript(dir.File("xdg-open"), dir.File("opener.ran"));  // what a desktop would open them with
    const ScopedVariable path("PATH", dir.Path() + ":/usr/bin:/bin");
    shell_service::ServiceDesktop desktop;

    desktop.PlaySoundFile(dir.File("ding.wav"));
    desktop.ShellOpen("https://example.org/", 1);
    desktop.ShellOpen(dir.File("message.txt"), 1);
    desktop.ShellOpen(dir.File("on-new-mail"), 1);
    EXPECT_TRUE(Appears(dir.File("program.ran")));
    EXPECT_FALSE(FileExists(dir.File("opener.ran")));
}

}  // namespace
