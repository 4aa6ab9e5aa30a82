// The program's own files: a program linked for installing (as these tests are) takes
// them from their installed folder alone, even when a file of that name lies beside it.
#ifndef _WIN32
#include "platform/posix/ProgramFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

TEST(ProgramFiles, AnInstalledProgramLooksInItsInstalledFolderAloneNeverBesideItself)
{
    char self[PATH_MAX];
    ASSERT_NE(::realpath("/proc/self/exe", self), nullptr);
    const std::string program(self);
    EXPECT_EQ(platform::RunningProgram(), program);
    const std::string folder = platform::ProgramFolder();
    ASSERT_EQ(program.substr(0, folder.size() + 1), folder + "/");

    ASSERT_FALSE(platform::OWN_FILES_BESIDE_PROGRAM);
    // The program itself lies beside it; the folder named is the installed one all the same.
    EXPECT_EQ(platform::OwnFileFolder("../lib/x"), folder + "/../lib/x");
}

}  // namespace
#endif  // _WIN32
