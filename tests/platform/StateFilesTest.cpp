// The program's state files in the user's state folder: read back as written, replaced
// whole, the user's own, and refused when they are not.
#include <gtest/gtest.h>

#include <string>

#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "platform/LocalFiles.h"

#ifndef _WIN32
#include <csignal>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#endif

namespace {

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
    // A name of this test alone: on Windows the folder is the prefix's real one, which runs
    // side by side share (and an object's address does not tell processes laid out alike
    // apart); the temporary folder's name is this run's own.
    std::string name = "seen-test-" + dir.Path().substr(dir.Path().find_last_of('/') + 1) + ".txt";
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
    ASSERT_EQ(::chown(dir.File("quillbox/" + name).c_str(), 65534, 65534), 0);
    const platform::StateFile file = platform::ReadStateFile(name, 100);
    EXPECT_EQ(file.status, platform::StateFile::Status::NotOwn);
    EXPECT_EQ(file.bytes, "");
    EXPECT_NE(file.failure.find("belongs to another user"), std::string::npos);
}

// The files in the state folder, by name.
std::set<std::string> Listed(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// What a program killed while it replaced a state file left beside it (the new text whole,
// none of it, or part) is gone when the next process first comes to the folder; a
// temporary file that another program is writing right now, and every other file, stay.
TEST_F(StateFilesTest, TemporaryFilesThatKilledWritersLeftAreRemovedAtTheNextStart)
{
    const std::string folder = dir.File("quillbox");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string stored = name;
    WriteFileBytes(folder + "/" + stored, "the last whole list");
    const std::set<std::string> leftovers = {stored + ".Ab3dE9", stored + ".000000", stored + ".zZ9yY8"};
    WriteFileBytes(folder + "/" + stored + ".Ab3dE9", "the next list, whole");
    WriteFileBytes(folder + "/" + stored + ".000000", "");
    WriteFileBytes(folder + "/" + stored + ".zZ9yY8", "the next li");
    const std::set<std::string> kept = {stored,
                                        stored + ".Writer",      // being written by another program
                                        "quillbox.log",          // the journal's default place
                                        "notes.backup",          // no state file's temporary
                                        stored + ".bad-20261221-100000",
                                        "other.txt.Folder",      // a folder, not a file
                                        "other.txt.Linked"};     // a link
    WriteFileBytes(folder + "/" + stored + ".Writer", "half");
    const int writer = ::open((folder + "/" + stored + ".Writer").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    WriteFileBytes(folder + "/quillbox.log", "");
    WriteFileBytes(folder + "/notes.backup", "");
    WriteFileBytes(folder + "/" + stored + ".bad-20261221-100000", "");
    ASSERT_EQ(::mkdir((folder + "/other.txt.Folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((folder + "/quillbox.log").c_str(), (folder + "/other.txt.Linked").c_str()), 0);
    std::set<std::string> all = kept;
    all.insert(leftovers.begin(), leftovers.end());
    ASSERT_EQ(Listed(folder), all);

    EXPECT_EQ(platform::ReadStateFile(stored, 1000).bytes, "the last whole list");
    EXPECT_EQ(Listed(folder), kept);
    ::close(writer);
}

// Writers killed at any moment, again and again: each next one finds no temporary of the
// one before, and the list is always one of those written, whole.
TEST_F(StateFilesTest, AWriterKilledAtAnyMomentLeavesAWholeListAndNothingThatStays)
{
    const std::string first(64 * 1024, 'a');
    const std::string second(128 * 1024, 'b');
    std::string failure;
    for (int kill = 0; kill < 40; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                platform::ReplaceStateFile(name, i % 2 == 0 ? first : second, failure);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (kill % 10)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    const platform::StateFile file = platform::ReadStateFile(name, 1 << 20);
    EXPECT_TRUE(file.bytes == first || file.bytes == second) << file.bytes.size() << " bytes";
    EXPECT_EQ(Listed(dir.File("quillbox")), std::set<std::string>{name});
}
#endif
