// The program's state files in the user's state folder: read back as written, replaced
// whole, the user's own, and refused when they are not.
#include <gtest/gtest.h>

#include <string>

#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "platform/LocalFiles.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Members are built in the order declared and destroyed in reverse: the folder exists before its
// path goes into the variable, and it outlives the variable. Moving dir below state would read the
// path of an unbuilt folder.
class StateFilesTest : public ::testing::Test {
protected:
    ~StateFilesTest() override
    {
#ifdef _WIN32
        std::string failure;
        platform::ReplaceStateFile(name, "", failure);  // the prefix's real folder: leave it small
#endif
    }

    TempDir dir;
    ScopedVariable state{"XDG_STATE_HOME", dir.Path()};  // read on Linux only
    // The fixture's own address is part of the name, so two fixtures alive at once in a process
    // can't share a file.
    std::string name = "seen-test-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".txt";
};

}  // namespace

TEST_F(StateFilesTest, WhatIsWrittenIsReadBackWholeAndReplacedWhole)
{
    EXPECT_EQ(platform::ReadStateFile(name, 1000).status, platform::StateFile::Status::Missing);
    std::string failure;
    // The length is spelled out because the text holds a zero byte: 6 bytes up to the newline, the
    // zero, then 6 more make 13. Built without it, the string would end after 6.
    ASSERT_TRUE(platform::ReplaceStateFile(name, std::string("first\n\0binary", 13), failure)) << failure;
    platform::StateFile file = platform::ReadStateFile(name, 1000);
    EXPECT_EQ(file.status, platform::StateFile::Status::Read);
    EXPECT_EQ(file.bytes, std::string("first\n\0binary", 13));
    ASSERT_TRUE(platform::ReplaceStateFile(name, "second", failure)) << failure;
    EXPECT_EQ(platform::ReadStateFile(name, 1000).bytes, "second");

    // The file now holds the 6 bytes of "second", so a limit of 3 must refuse it rather than
    // return a shortened text.
    file = platform::ReadStateFile(name, 3);
    EXPECT_EQ(file.status, platform::StateFile::Status::Unreadable);
    EXPECT_NE(file.failure.find("larger than 3 bytes"), std::string::npos) << file.failure;
#ifndef _WIN32
    struct stat status {};
    ASSERT_EQ(::stat(dir.File("quillbox/" + name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.File("quillbox").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
#endif
}

#ifndef _WIN32
TEST_F(StateFilesTest, AFolderMadeReadOnlyFailsTheWriteSayingWhy)
{
    std::string failure;
    ASSERT_TRUE(platform::ReplaceStateFile(name, "kept", failure)) << failure;
    // Without write permission the folder takes no new entry, though the file in it stays writable
    // by its owner. The failure expected next therefore comes from the folder, and its path must
    // be in the message.
    ASSERT_EQ(::chmod(dir.File("quillbox").c_str(), 0500), 0);
    EXPECT_FALSE(platform::ReplaceStateFile(name, "new", failure));
    EXPECT_NE(failure.find(dir.File("quillbox")), std::string::npos) << failure;
    ::chmod(dir.File("quillbox").c_str(), 0700);
    EXPECT_EQ(platform::ReadStateFile(name, 100).bytes, "kept");
}

TEST_F(StateFilesTest, AnotherUsersFileIsNotRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    std::string failure;
    ASSERT_TRUE(platform::ReplaceStateFile(name, "planted", failure)) << failure;
    // Root can open the file whoever owns it, so the refusal below has to come from comparing
    // owners, not from a failed open.
    ASSERT_EQ(::chown(dir.File("quillbox/" + name).c_str(), 65534, 65534), 0);
    const platform::StateFile file = platform::ReadStateFile(name, 100);
    EXPECT_EQ(file.status, platform::StateFile::Status::NotOwn);
    EXPECT_EQ(file.bytes, "");
    EXPECT_NE(file.failure.find("belongs to another user"), std::string::npos);
}
#endif
