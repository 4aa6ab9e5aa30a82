// Only the program's own code is loaded or run: a TLS module or sound player planted
// where others could have put it (a folder or file that group or others may write, a
// link, another user's file) is refused before any of it runs. The planted module
// creates a file when its code runs; the planted player is a program that creates one.
#ifndef _WIN32
#include "platform/posix/OwnFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "platform/posix/ProcessLauncher.h"
#include "platform/posix/TlsModule.h"

namespace {

const uid_t kOtherUser = 65534;  // nobody

void CopyFile(const std::string& from, const std::string& to, mode_t mode)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream(to, std::ios::binary) << in.rdbuf();
    ASSERT_EQ(::chmod(to.c_str(), mode), 0) << to;
}

// A place a file of the program's own is looked for, made as a case says: the folder
// "place" in a test folder, and the file name in it.
struct Planting {
    const char* name;
    mode_t folderMode;
    mode_t fileMode;
    std::function<void(const std::string& folder, const std::string& file)> also;  // more of the case
    const char* why;  // in the refusal; nullptr: fit to be used
    bool needsRoot;
};

void Chown(const std::string& path) { ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path; }

const Planting kPlantings[] = {
    {"a folder and file of the user's alone", 0700, 0755, nullptr, nullptr, false},
    {"a folder anyone may write", 0777, 0755, nullptr, "may be written by others than its owner", false},
    {"a shared folder like /tmp", 01777, 0755, nullptr, "may be written by others than its owner", false},
    {"a folder its group may write", 0770, 0755, nullptr, "may be written by others than its owner", false},
    {"a file anyone may write", 0755, 0666, nullptr, "may be written by others than its owner", false},
    {"a file its group may write", 0755, 0775, nullptr, "may be written by others than its owner", false},
    {"a link to the file", 0755, 0755,
     [](const std::string& folder, const std::string& file) {
         ASSERT_EQ(::rename(file.c_str(), (folder + "/elsewhere").c_str()), 0);
         ASSERT_EQ(::symlink((folder + "/elsewhere").c_str(), file.c_str()), 0);
     },
     "is a link, not the file itself", false},
    {"another user's file", 0755, 0755, [](const std::string&, const std::string& file) { Chown(file); },
     "belongs to another user", true},
    {"another user's folder", 0755, 0755, [](const std::string& folder, const std::string&) { Chown(folder); },
     "belongs to another user", true},
};

class OwnFiles : public ::testing::Test {
protected:
    // Plants source under name in the case's folder; false when the case cannot be made here.
    bool Plant(const Planting& c, const std::string& source, const std::string& name)
    {
        if (c.needsRoot && ::geteuid() != 0)
            return false;
        folder = dir.File("place");
        ::mkdir(folder.c_str(), 0700);
        CopyFile(source, folder + "/" + name, c.fileMode);
        if (c.also)
            c.also(folder, folder + "/" + name);
        EXPECT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        return true;
    }
    // Takes the case's folder away again.
    void Unplant()
    {
        ::chmod(folder.c_str(), 0700);
        std::filesystem::remove_all(folder);
        ::unlink(ran.c_str());
    }
    void TearDown() override { Unplant(); }

    TempDir dir;
    std::string folder;
    const std::string ran = dir.File("it-ran");
    ScopedVariable marker{"QUILLBOX_TEST_MODULE_RAN", ran};
};

TEST_F(OwnFiles, APlantedTlsModuleIsRefusedBeforeAnyOfItRuns)
{
    for (const Planting& c : kPlantings) {
        SCOPED_TRACE(c.name);
        if (!Plant(c, QUILLBOX_OTHER_BUILD_TLS_MODULE_FOLDER "/quillbox-tls.so", platform::TLS_MODULE_FILE))
            continue;
        auto tls = platform::LoadTlsModule(folder)(platform::CreateTcpConnection(), {"mail.test", ""});
        EXPECT_EQ(tls->Connect("127.0.0.1", 9, 1000), platform::ConnectResult::NotSecured);
        const std::string failure = tls->FailureText();
        if (c.why == nullptr) {
            // Fit to be loaded: it is, its code runs, and only then is it found foreign.
            EXPECT_TRUE(FileExists(ran)) << "the module fit to be loaded was not";
            EXPECT_NE(failure.find("is not of this program's build"), std::string::npos) << failure;
        } else {
            EXPECT_FALSE(FileExists(ran)) << "code of the planted module ran";
            EXPECT_NE(failure.find("the TLS module cannot be loaded ("), std::string::npos) << failure;
            EXPECT_NE(failure.find(c.why), std::string::npos) << failure;
        }
        Unplant();
    }
}

TEST_F(OwnFiles, APlantedHelperProgramIsRefusedAndNeverStarts)
{
    for (const Planting& c : kPlantings) {
        SCOPED_TRACE(c.name);
        if (!Plant(c, "/usr/bin/touch", "quillbox-play-sound"))  // a program that creates the file it is given
            continue;
        platform::OwnFile player;
        std::string why;
        const bool opened = platform::OpenOwnFile(folder, "quillbox-play-sound", player, why);
        if (c.why == nullptr) {
            ASSERT_TRUE(opened) << why;
            int error = 0;
            EXPECT_EQ(platform::RunAndWait(player, {ran}, error), 0) << error;
            EXPECT_TRUE(FileExists(ran)) << "the helper fit to run did not";
        } else {
            EXPECT_FALSE(opened);
            EXPECT_EQ(player.Descriptor(), -1);
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_NE(why.find(folder), std::string::npos) << why;
        }
        Unplant();
    }
}

// What cannot be the program's file at all: nothing of that name, a folder, a FIFO (whose
// open would wait for a writer), or no folder known.
TEST_F(OwnFiles, WhatIsNoFileOfItsOwnIsRefusedAtOnce)
{
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    const struct {
        std::string folder;
        const char* name;
        const char* why;
    } cases[] = {
        {dir.Path(), "missing", "No such file or directory"},
        {dir.File("missing-folder"), "file", "No such file or directory"},
        {dir.Path(), "folder", "is not a regular file"},
        {dir.Path(), "fifo", "is not a regular file"},
        {"", "file", "the program's own folder is unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::OwnFile file;
        std::string why;
        EXPECT_FALSE(platform::OpenOwnFile(c.folder, c.name, file, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// The file is used through the descriptor it was checked on: what its name points to
// afterwards is not what runs.
TEST_F(OwnFiles, TheFileCheckedIsTheFileUsedWhateverItsNameBecomes)
{
    const std::string program = dir.File("helper");
    WriteFileBytes(program, "#!/bin/sh\necho checked > \"$1\"\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    platform::OwnFile file;
    std::string why;
    ASSERT_TRUE(platform::OpenOwnFile(dir.Path(), "helper", file, why)) << why;
    ASSERT_EQ(::unlink(program.c_str()), 0);
    WriteFileBytes(program, "#!/bin/sh\necho swapped > \"$1\"\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    int error = 0;
    EXPECT_EQ(platform::RunAndWait(file, {ran}, error), 0) << error;
    EXPECT_EQ(ReadFileBytes(ran), "checked\n");
}

}  // namespace
#endif  // _WIN32
