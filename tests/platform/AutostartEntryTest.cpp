#if !defined(_WIN32)
// Start at login on Linux: the XDG autostart entry in a folder of the test's own, and the
// system's entry found through XDG_CONFIG_HOME and /proc/self/exe.
#include "platform/posix/AutostartEntry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"

using platform::AutostartFolders;
using platform::CreateAutostartEntry;

namespace {

class AutostartEntryTest : public ::testing::Test {
protected:
    std::string UserFile() const { return dir.File("autostart/quillbox.desktop"); }
    std::unique_ptr<platform::StartAtLogin> Entry(const std::string& program = "/opt/quillbox/bin/quillbox")
    {
        return CreateAutostartEntry(AutostartFolders{dir.File("autostart"), {dir.File("system/autostart")}}, program);
    }
    static std::string Exec(const std::string& program)
    {
        return "[Desktop Entry]\nType=Application\nName=Quillbox\n"
               "Comment=Watches your POP3 mailboxes from the tray and tells of new mail\n"
               "Comment[ru]=Следит за почтовыми ящиками POP3 из области уведомлений и сообщает о новой почте\n"
               "Exec=" + program + "\nIcon=quillbox\nTerminal=false\nStartupNotify=false\n";
    }

    TempDir dir;
};

}  // namespace

TEST_F(AutostartEntryTest, SetWritesAFileOfItsOwnAndClearedRemovesIt)
{
    auto entry = Entry();
    EXPECT_FALSE(entry->IsEnabled());
    std::string failure;
    ASSERT_TRUE(entry->SetEnabled(true, failure)) << failure;
    EXPECT_EQ(ReadFileBytes(UserFile()), Exec("\"/opt/quillbox/bin/quillbox\"") + "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(entry->IsEnabled());

    // A link there (to the installed entry, say) is replaced, and its target left alone.
    WriteFileBytes(dir.File("installed.desktop"), "[Desktop Entry]\nExec=elsewhere\n");
    // symlink() fails when the name is taken, so the file written above has to go first.
    ASSERT_EQ(::unlink(UserFile().c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("installed.desktop").c_str(), UserFile().c_str()), 0);
    ASSERT_TRUE(entry->SetEnabled(true, failure)) << failure;
    struct stat info {};
    // lstat looks at the name itself; stat would follow a link left in place and report its
    // regular target, hiding the mistake.
    ASSERT_EQ(::lstat(UserFile().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadFileBytes(dir.File("installed.desktop")), "[Desktop Entry]\nExec=elsewhere\n");

    // With no system entry of that name, switching off removes the file instead of writing
    // Hidden=true.
    ASSERT_TRUE(entry->SetEnabled(false, failure)) << failure;
    EXPECT_FALSE(FileExists(UserFile()));
    EXPECT_FALSE(entry->IsEnabled());
    EXPECT_TRUE(entry->SetEnabled(false, failure)) << "nothing there to remove is no failure";
}

TEST_F(AutostartEntryTest, TheDesktopsOwnSwitchesTurnTheEntryOff)
{
    auto entry = Entry();
    ::mkdir(dir.File("autostart").c_str(), 0700);
    // The third form has blanks around the equals sign, so key and value must be compared without
    // them.
    const char* const off[] = {"Hidden=true", "X-GNOME-Autostart-enabled=false", "Hidden = true"};
    for (const char* line : off) {
        WriteFileBytes(UserFile(), std::string("[Desktop Entry]\nExec=quillbox\n") + line + "\n");
        // The entry object is older than these files, so IsEnabled has to read the disk at each
        // call and not remember an answer.
        EXPECT_FALSE(entry->IsEnabled()) << line;
    }
    // Only the main group counts; an action's group may say what it likes.
    WriteFileBytes(UserFile(), "[Desktop Entry]\nExec=quillbox\n[Desktop Action x]\nHidden=true\n");
    EXPECT_TRUE(entry->IsEnabled());
    WriteFileBytes(UserFile(), "[Desktop Entry]\nExec=quillbox\nHidden=false\nX-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(entry->IsEnabled());
    // A folder in its place cannot be started.
    ASSERT_EQ(::unlink(UserFile().c_str()), 0);
    ASSERT_EQ(::mkdir(UserFile().c_str(), 0700), 0);
    EXPECT_FALSE(entry->IsEnabled());
}

TEST_F(AutostartEntryTest, AnEntryOfTheSystemIsHiddenByTheUsersOwnAndShownAgain)
{
    ::mkdir(dir.File("system").c_str(), 0700);
    ::mkdir(dir.File("system/autostart").c_str(), 0700);
    WriteFileBytes(dir.File("system/autostart/quillbox.desktop"), "[Desktop Entry]\nExec=quillbox\n");
    auto entry = Entry();
    // The user's folder does not exist yet, so this answer comes from the system's file alone.
    EXPECT_TRUE(entry->IsEnabled());
    std::string failure;
    ASSERT_TRUE(entry->SetEnabled(false, failure)) << failure;
    // The system's file stays where it is, so off is recorded as a user file of the same name,
    // which takes precedence.
    EXPECT_EQ(ReadFileBytes(UserFile()), Exec("\"/opt/quillbox/bin/quillbox\"") + "Hidden=true\n");
    EXPECT_FALSE(entry->IsEnabled());
    ASSERT_TRUE(entry->SetEnabled(true, failure)) << failure;
    EXPECT_TRUE(entry->IsEnabled());
}

TEST_F(AutostartEntryTest, AFolderThatCannotBeWrittenIsReportedWithItsPath)
{
    // Mode 0500 allows listing but not creating files, which stops an ordinary user; root is not
    // bound by it.
    ASSERT_EQ(::mkdir(dir.File("autostart").c_str(), 0500), 0);  // made read-only by its owner
    std::string failure;
    EXPECT_FALSE(Entry()->SetEnabled(true, failure));
    EXPECT_NE(failure.find(dir.File("autostart")), std::string::npos) << failure;
    EXPECT_FALSE(FileExists(UserFile()));
    ::chmod(dir.File("autostart").c_str(), 0700);
}

struct ExecCase {
    const char* path;
    const char* value;  // as it stands after "Exec=" in the file
};

class ExecQuoting : public ::testing::TestWithParam<ExecCase> {};

// Quoted, with '"', '`', '$' and '\' escaped for the quotes and then every backslash
// once more for the string value; '%' doubled.
TEST_P(ExecQuoting, QuotesThePathAsTheDesktopEntryRulesSay)
{
    std::string argument;
    ASSERT_TRUE(platform::ExecArgumentOf(GetParam().path, argument));
    EXPECT_EQ(argument, GetParam().value);
}

// For example, the quote in /tmp/a"b first becomes \" and then \\", while a single backslash grows
// to two and then four. Blanks and Cyrillic letters pass unchanged inside the quotes.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExecQuoting,
    ::testing::Values(ExecCase{"/usr/bin/quillbox", "\"/usr/bin/quillbox\""},
                      ExecCase{"/home/me/My Programs/quillbox", "\"/home/me/My Programs/quillbox\""},
                      ExecCase{"/tmp/a\"b", "\"/tmp/a\\\\\"b\""},
                      ExecCase{"/tmp/$HOME`x`", "\"/tmp/\\\\$HOME\\\\`x\\\\`\""},
                      ExecCase{"/tmp/back\\slash", "\"/tmp/back\\\\\\\\slash\""},
                      ExecCase{"/tmp/100%/q", "\"/tmp/100%%/q\""},
                      ExecCase{"/home/иван/quillbox", "\"/home/иван/quillbox\""}));

TEST(ExecQuotingRefusal, APathADesktopEntryCannotCarryIsRefused)
{
    std::string argument;
    for (const char* path : {"", "/tmp/new\nline", "/tmp/tab\there", "/tmp/\xff\xfe"})
        EXPECT_FALSE(platform::ExecArgumentOf(path, argument)) << path;
    TempDir dir;
    std::string failure;
    EXPECT_FALSE(CreateAutostartEntry(AutostartFolders{dir.File("autostart"), {}}, "/tmp/new\nline")
                     ->SetEnabled(true, failure));
    EXPECT_NE(failure.find("desktop entry"), std::string::npos) << failure;
    EXPECT_FALSE(FileExists(dir.File("autostart/quillbox.desktop")));
}

// The desktop's own: the user's folder from XDG_CONFIG_HOME, the running program's path,
// and a file that the desktop's own checker accepts.
TEST(SystemAutostartEntry, WritesTheRunningProgramIntoTheUsersConfigFolder)
{
    TempDir dir;
    ScopedVariable config("XDG_CONFIG_HOME", dir.Path());
    ScopedVariable system("XDG_CONFIG_DIRS", dir.File("none"));
    platform::StartAtLogin& entry = platform::SystemStartAtLogin();
    EXPECT_FALSE(entry.IsEnabled());
    std::string failure;
    ASSERT_TRUE(entry.SetEnabled(true, failure)) << failure;
    const std::string file = dir.File("autostart/quillbox.desktop");
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_NE(ReadFileBytes(file).find(std::string("\nExec=\"") + self + "\"\n"), std::string::npos)
        << ReadFileBytes(file);
    EXPECT_TRUE(entry.IsEnabled());
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("desktop-file-validate '" + file + "'").c_str()), 0);
    }
    ASSERT_TRUE(entry.SetEnabled(false, failure)) << failure;
    EXPECT_FALSE(FileExists(file));
}

// A program whose file an upgrade replaced while it ran is still started from its path:
// the entry never names a "... (deleted)" file. The test program runs this case once more
// from a link of its own that it removes before it writes the entry.
TEST(SystemAutostartEntry, AProgramWhoseFileIsGoneNamesItsPathNotTheDeletedFile)
{
    const char* const kChild = "QUILLBOX_TEST_AUTOSTART_CHILD";
    if (const char* own = std::getenv(kChild)) {
        ASSERT_EQ(::unlink(own), 0);
        std::ofstream(own) << "the upgraded program\n";
        std::string failure;
        ASSERT_TRUE(platform::SystemStartAtLogin().SetEnabled(true, failure)) << failure;
        return;
    }
    TempDir dir;
    const std::string copy = dir.File("quillbox");
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    if (::link(self, copy.c_str()) != 0) {  // another file system: a copy of the program
        std::ifstream in(self, std::ios::binary);
        std::ofstream(copy, std::ios::binary) << in.rdbuf();
        ASSERT_EQ(::chmod(copy.c_str(), 0700), 0);
    }
    const std::string command = std::string(kChild) + "='" + copy + "' XDG_CONFIG_HOME='" + dir.Path() +
                                "' XDG_CONFIG_DIRS=/nonexistent '" + copy +
                                "' --gtest_filter=SystemAutostartEntry.AProgramWhoseFileIsGoneNamesItsPathNotTheDeletedFile"
                                " >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy ended with " << status;
    const std::string text = ReadFileBytes(dir.File("autostart/quillbox.desktop"));
    EXPECT_NE(text.find("\nExec=\"" + copy + "\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("deleted"), std::string::npos) << text;
}

#endif
