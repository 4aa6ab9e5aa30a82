// The program's own files: beside the running program when they are there (a build tree),
// else in their installed folder, named relative to the program's.
#ifndef _WIN32
#include "platform/posix/ProgramFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

TEST(ProgramFiles, BesideTheProgramFirstThenInTheirFolder)
{
    const std::string folder = platform::ProgramFolder();
    char self[PATH_MAX];
    ASSERT_NE(::realpath("/proc/self/exe", self), nullptr);
    const std::string program(self);
    ASSERT_EQ(program.substr(0, folder.size() + 1), folder + "/");
    const std::string name = program.substr(folder.size() + 1);

    EXPECT_EQ(platform::ProgramFile(name, "../lib/x"), program);  // there beside it
    EXPECT_EQ(platform::ProgramFile("no-such-part", "../lib/x"), folder + "/../lib/x/no-such-part");
}

}  // namespace
#endif  // _WIN32
