/*
 * Exercises a settings file in INI form on systems other than Windows, by putting raw bytes on
 * disk, going through the profile and comparing what is left there. Tests replace the file under a
 * living profile object, whose next read must show the new contents and not what an earlier call
 * saw. A write carries over the lines it does not concern, leaves UTF-8 behind and first puts a
 * copy aside when the old file is damaged. A refused write must leave the old file as it was.
 */
#if !defined(_WIN32)
#include "platform/posix/FileProfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "base/Cp1251.h"
#include "base/Utf8.h"
#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "platform/posix/PrivateFiles.h"
#include "platform/posix/UserFolders.h"

using platform::FileProfile;

namespace {

// Permission bits with the set-id and sticky bits included; 0 when the path cannot be examined, so
// a missing file fails a comparison with 0600 or 0700.
unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is iterated in no particular order, so the names are sorted before a test
    // compares them with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class FileProfileTest : public ::testing::Test {
protected:
    // The members are built in this order and each needs the one before: the folder gives the
    // path, the path gives the profile. None of that creates the Ferrowind folder.
    TempDir folder;
    std::string path = folder.File("Ferrowind/quillbox.conf");
    FileProfile profile{path};

    void MakeFile(const std::string& bytes)
    {
        std::filesystem::create_directories(folder.File("Ferrowind"));
        WriteFileBytes(path, bytes);
    }
};

}  // namespace

TEST_F(FileProfileTest, AMissingFileReadsAsEmpty)
{
    EXPECT_EQ(profile.ReadString("Setting", "server"), std::nullopt);
    EXPECT_EQ(profile.ReadInt("Setting", "portPOP"), std::nullopt);
    EXPECT_EQ(profile.ReadIntOr("Setting", "portPOP", 110), 110u);
    EXPECT_FALSE(std::filesystem::exists(folder.File("Ferrowind")));  // reading creates nothing
}

TEST_F(FileProfileTest, CreatesAPrivateFileInPrivateFolders)
{
    FileProfile nested(folder.File("a/b/Ferrowind/quillbox.conf"));
    ASSERT_TRUE(nested.WriteString("Setting", "server", "pop.example.org")) << nested.GetError();
    ASSERT_TRUE(nested.WriteInt("Setting", "portPOP", 995));
    EXPECT_EQ(ReadFileBytes(nested.Path()), "[Setting]\nserver=pop.example.org\nportPOP=995\n");
    EXPECT_EQ(ModeOf(nested.Path()), 0600u);
    for (const char* made : {"a", "a/b", "a/b/Ferrowind"})
        EXPECT_EQ(ModeOf(folder.File(made)), 0700u) << made;
    EXPECT_EQ(NamesIn(folder.File("a/b/Ferrowind")), std::vector<std::string>{"quillbox.conf"});  // no temporary left
}

TEST_F(FileProfileTest, RoundTripsTextsInEveryScript)
{
    // The texts hold what the file's own syntax uses: line ends, equals signs, outer spaces and
    // backslashes. A real line feed and the two characters backslash and n both occur, so escaping
    // must keep them apart.
    const std::string texts[] = {
        "Входящие: почта", "Zoë Čapek", "邮件", "✉📬", "  leading and trailing  ", "a=b=c",
        "c:\\mail\\new\\log.txt", "two\nlines", "cr\rlf\r\n", "\\n\\r\\\\", std::string("nul\0inside", 10),
    };
    for (const std::string& text : texts) {
        ASSERT_TRUE(profile.WriteString("Setting", "forward address", text));
        // A new object reads the text back, so it must come from the file and not from the
        // writer's memory.
        EXPECT_EQ(FileProfile(path).ReadString("Setting", "forward address"), text);
    }
    // One line per key, whatever the text holds.
    EXPECT_EQ(ReadFileBytes(path), std::string("[Setting]\nforward address=nul\0inside\n", 37));
}

TEST_F(FileProfileTest, TheFileIsUtf8EvenForATextWithBytesThatAreNoUtf8)
{
    // Such bytes stand for their Windows-1251 characters, here as everywhere in the program.
    ASSERT_TRUE(profile.WriteString("Setting", "server", "Почта"));
    // None of these three bytes can start a UTF-8 character; in Windows-1251 0xFF is я, 0xFE is ю
    // and 0x80 is Ђ.
    ASSERT_TRUE(profile.WriteString("Setting", "user", "\xff\xfe\x80"));
    EXPECT_EQ(ReadFileBytes(path), "[Setting]\nserver=Почта\nuser=яюЂ\n");
    EXPECT_EQ(profile.ReadString("Setting", "server"), "Почта");
    EXPECT_EQ(profile.ReadString("Setting", "user"), "яюЂ");
}

TEST_F(FileProfileTest, AFileAnEarlierVersionWroteInWindows1251IsReadAndRewrittenInUtf8)
{
    const std::string earlier = "; notes\n[Setting]\nserver=почта.example\nuser=Иван\nsound=c:\\Звуки\\звонок.wav\n"
                                "[Mailbox2]\nname=Дом\n";
    MakeFile(Utf8ToCp1251(earlier));
    EXPECT_EQ(profile.ReadString("Setting", "user"), "Иван");
    EXPECT_EQ(profile.ReadString("Setting", "sound"), "c:\\Звуки\\звонок.wav");
    EXPECT_EQ(profile.ReadString("Mailbox2", "name"), "Дом");

    // Writing one number converts the whole file, including the section it does not touch, and the
    // new key goes to the end of its own section, before [Mailbox2].
    ASSERT_TRUE(profile.WriteInt("Setting", "portPOP", 110)) << profile.GetError();
    EXPECT_EQ(ReadFileBytes(path), "; notes\n[Setting]\nserver=почта.example\nuser=Иван\nsound=c:\\Звуки\\звонок.wav\n"
                                   "portPOP=110\n[Mailbox2]\nname=Дом\n");
    EXPECT_EQ(profile.ReadString("Setting", "user"), "Иван");
    EXPECT_EQ(profile.DamagedCopy(), "") << "an earlier version's file is no damage";
}

TEST_F(FileProfileTest, TheWholeFileTellsItsCodePageNotOneValue)
{
    // "Рё" in Windows-1251 is the UTF-8 of "и": a value alone would be misread, the file
    // around it tells.
    MakeFile(Utf8ToCp1251("[Setting]\nuser=Рё\nserver=почта.example\n"));
    // Both files hold the bytes D0 B8 for the user. In the first, почта in Windows-1251 is not
    // valid UTF-8 and settles the reading as Рё; the second is valid UTF-8 throughout, so the same
    // bytes are и.
    EXPECT_EQ(profile.ReadString("Setting", "user"), "Рё");
    MakeFile("[Setting]\nuser=и\nserver=почта.example\n");
    EXPECT_EQ(profile.ReadString("Setting", "user"), "и");
}

TEST_F(FileProfileTest, IntegersAreUnsigned32Bit)
{
    // 4294967295 is the largest 32-bit value; 4294967296, one more, must read as no value and not
    // wrap round to 0. A sign, a word or an empty value is no number either, while spaces around
    // the digits are allowed.
    ASSERT_TRUE(profile.WriteInt("Setting", "timeout", 4294967295u));
    EXPECT_EQ(profile.ReadInt("Setting", "timeout"), 4294967295u);
    MakeFile("[Setting]\nportPOP=4294967296\ntimeout=99999999999999999999999999\nportSmtp=-25\nforward=on\n"
             "pager=\nwritelog= 2 \n");
    for (const char* key : {"portPOP", "timeout", "portSmtp", "forward", "pager"})
        EXPECT_EQ(profile.ReadInt("Setting", key), std::nullopt) << key;
    EXPECT_EQ(profile.ReadInt("Setting", "writelog"), 2u);
}

TEST_F(FileProfileTest, KeepsEverythingElseInTheFile)
{
    // The last line has no line feed, and a rewrite adds it. The key server occurs in two
    // sections, so a change must find the one in [Setting], and the new key user lands before
    // [Other].
    const std::string before = "; written by hand\n[Window]\nleft=10\n\n[Setting]\nserver=old\nunknown key=kept\n"
                               "[Other]\nserver=not ours";
    MakeFile(before);
    ASSERT_TRUE(profile.WriteString("Setting", "server", "new"));
    ASSERT_TRUE(profile.WriteString("Setting", "user", "me"));
    EXPECT_EQ(ReadFileBytes(path), "; written by hand\n[Window]\nleft=10\n\n[Setting]\nserver=new\nunknown key=kept\n"
                                   "user=me\n[Other]\nserver=not ours\n");
    EXPECT_TRUE(profile.DamagedCopy().empty());
}

TEST_F(FileProfileTest, AddsTheSectionWhenItIsMissing)
{
    MakeFile("[Other]\nk=v");
    EXPECT_EQ(profile.ReadString("Setting", "k"), std::nullopt);
    ASSERT_TRUE(profile.WriteInt("Setting", "pager", 1));
    EXPECT_EQ(ReadFileBytes(path), "[Other]\nk=v\n[Setting]\npager=1\n");
}

TEST_F(FileProfileTest, RemovesASectionWithEveryBlockOfItAndNothingElse)
{
    // [Mailbox2] appears twice and both blocks must go. A block runs up to the next section line,
    // so its note and the blank line go with it.
    MakeFile("; top\n[Setting]\nserver=a\n[Mailbox2]\nserver=b\n; its note\n\n[Mailbox3]\nserver=c\n"
             "[Mailbox2]\nuser=again\n");
    ASSERT_TRUE(profile.RemoveSection("Mailbox2"));
    EXPECT_EQ(ReadFileBytes(path), "; top\n[Setting]\nserver=a\n[Mailbox3]\nserver=c\n");
    EXPECT_EQ(profile.ReadString("Mailbox2", "server"), std::nullopt);
    EXPECT_EQ(profile.ReadString("Mailbox3", "server"), "c");
}

TEST_F(FileProfileTest, RemovingASectionThatIsNotThereLeavesTheFileAlone)
{
    EXPECT_TRUE(profile.RemoveSection("Mailbox2"));
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing made for nothing
    MakeFile("[Setting]\nserver=a");  // no line feed at the end: not even that is changed
    EXPECT_TRUE(profile.RemoveSection("Mailbox2"));
    EXPECT_EQ(ReadFileBytes(path), "[Setting]\nserver=a");
}

TEST_F(FileProfileTest, ReadsAFileWithCrLfLineEnds)
{
    MakeFile("[Setting]\r\nserver=host\r\nportPOP=110\r\n");
    EXPECT_EQ(profile.ReadString("Setting", "server"), "host");
    EXPECT_EQ(profile.ReadInt("Setting", "portPOP"), 110u);
}

TEST_F(FileProfileTest, ReadsATruncatedFileAsItStands)
{
    MakeFile("[Setting]\nserver=mail.exa");
    EXPECT_EQ(profile.ReadString("Setting", "server"), "mail.exa");
    MakeFile("[Setting]\nuser=me\nportP");
    EXPECT_EQ(profile.ReadString("Setting", "user"), "me");
    EXPECT_EQ(profile.ReadInt("Setting", "portPOP"), std::nullopt);
    MakeFile("[Sett");
    EXPECT_EQ(profile.ReadString("Setting", "user"), std::nullopt);
}

TEST_F(FileProfileTest, KeepsACopyOfADamagedFileBeforeRewritingIt)
{
    std::mt19937 random(7);
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>(random());
    // Keys stand before and after the garbage, in two blocks of [Setting]; both must still be
    // found after the rewrite.
    const std::string before = "[Setting]\nuser=me\n" + garbage + "\n[Setting]\nserver=s\n";
    MakeFile(before);
    EXPECT_EQ(profile.ReadString("Setting", "user"), "me");

    ASSERT_TRUE(profile.WriteString("Setting", "pagerid", "42")) << profile.GetError();
    ASSERT_FALSE(profile.DamagedCopy().empty());
    EXPECT_EQ(platform::FolderOf(profile.DamagedCopy()), folder.File("Ferrowind"));
    EXPECT_EQ(ReadFileBytes(profile.DamagedCopy()), before);
    EXPECT_EQ(ModeOf(profile.DamagedCopy()), 0600u);
    EXPECT_EQ(profile.ReadString("Setting", "user"), "me");
    EXPECT_EQ(profile.ReadString("Setting", "server"), "s");
    EXPECT_EQ(profile.ReadString("Setting", "pagerid"), "42");

    // The rewritten file is sound: the next write keeps no further copy.
    ASSERT_TRUE(profile.WriteString("Setting", "pagerid", "43"));
    EXPECT_EQ(NamesIn(folder.File("Ferrowind")).size(), 2u);
}

TEST_F(FileProfileTest, AnOversizedFileReadsAsEmptyAndIsKeptAside)
{
    // The filler alone is as long as the limit, so the two lines before it push the file over.
    const std::string before = "[Setting]\nserver=s\n" + std::string(FileProfile::MAX_FILE_SIZE, 'x');
    MakeFile(before);
    EXPECT_EQ(profile.ReadString("Setting", "server"), std::nullopt);
    ASSERT_TRUE(profile.WriteString("Setting", "user", "me"));
    EXPECT_EQ(ReadFileBytes(path), "[Setting]\nuser=me\n");
    EXPECT_EQ(ReadFileBytes(profile.DamagedCopy()), before);
}

TEST_F(FileProfileTest, ASecondCopyInTheSameSecondGetsItsOwnName)
{
    MakeFile("damage\n");
    ASSERT_TRUE(profile.WriteString("Setting", "user", "a"));
    const std::string first = profile.DamagedCopy();
    MakeFile("damage again\n");
    ASSERT_TRUE(profile.WriteString("Setting", "user", "b"));
    EXPECT_NE(profile.DamagedCopy(), first);
    EXPECT_EQ(ReadFileBytes(first), "damage\n");
    EXPECT_EQ(ReadFileBytes(profile.DamagedCopy()), "damage again\n");
}

TEST_F(FileProfileTest, AReadOnlyFileOrFolderIsLeftAlone)
{
    const std::string before = "[Setting]\nserver=old\n";
    MakeFile(before);
    ::chmod(path.c_str(), 0400);
    EXPECT_FALSE(profile.WriteString("Setting", "server", "secret-value"));
    // The message has to name the file but must not show the value, which may be a secret.
    EXPECT_NE(profile.GetError().find(path), std::string::npos) << profile.GetError();
    EXPECT_EQ(profile.GetError().find("secret-value"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(path), before);

    ::chmod(path.c_str(), 0600);
    ::chmod((folder.File("Ferrowind")).c_str(), 0500);
    // The file itself is writable now, but its folder admits no new entry. A write done in place
    // would succeed here; the refusal expected means that it needs a second file in the folder.
    EXPECT_FALSE(profile.WriteString("Setting", "server", "secret-value"));
    ::chmod((folder.File("Ferrowind")).c_str(), 0700);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(NamesIn(folder.File("Ferrowind")), std::vector<std::string>{"quillbox.conf"});
    EXPECT_EQ(profile.ReadString("Setting", "server"), "old");
}

TEST_F(FileProfileTest, ADamagedFileInAReadOnlyFolderIsNotCopiedOverAndOver)
{
    MakeFile("damage\n[Setting]\nserver=old\n");
    ::chmod(folder.File("Ferrowind").c_str(), 0500);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(profile.WriteString("Setting", "server", "new"));
    ::chmod(folder.File("Ferrowind").c_str(), 0700);
    EXPECT_EQ(NamesIn(folder.File("Ferrowind")), std::vector<std::string>{"quillbox.conf"});
    EXPECT_EQ(ReadFileBytes(path), "damage\n[Setting]\nserver=old\n");
}

TEST_F(FileProfileTest, SomethingThatIsNotAFileIsLeftAlone)
{
    // The settings path itself is a folder here, and further down a FIFO. Opening a FIFO to read
    // normally blocks until someone opens it to write, so a plain open would hang the test.
    std::filesystem::create_directories(path);
    EXPECT_EQ(profile.ReadString("Setting", "server"), std::nullopt);
    EXPECT_FALSE(profile.WriteString("Setting", "server", "s"));
    EXPECT_TRUE(std::filesystem::is_directory(path));

    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(profile.ReadString("Setting", "server"), std::nullopt);  // does not wait for a writer
    EXPECT_FALSE(profile.WriteString("Setting", "server", "s"));
}

TEST_F(FileProfileTest, RefusesNamesThatWouldNotReadBack)
{
    // Written out, these keys would read back as something else: a=b with the value v gives a=b=v,
    // which splits at the first equals sign into a and b=v. The others look like a second line, a
    // section or a comment, lose their space or leave no name.
    for (const char* key : {"", "a=b", "line\nbreak", " padded", "[x", ";comment"})
        EXPECT_FALSE(profile.WriteString("Setting", key, "v")) << key;
    EXPECT_FALSE(profile.WriteString("Set]ting", "k", "v"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(UserProfile, LivesUnderTheConfigFolder)
{
    TempDir folder;
    {
        ScopedVariable config("XDG_CONFIG_HOME", folder.Path());
        auto profile = platform::OpenUserProfile("Ferrowind", "quillbox");
        ASSERT_TRUE(profile->WriteString("Setting", "server", "s"));
        EXPECT_EQ(ReadFileBytes(folder.File("Ferrowind/quillbox.conf")), "[Setting]\nserver=s\n");
        EXPECT_EQ(ModeOf(folder.File("Ferrowind")), 0700u);
    }
    ScopedVariable relative("XDG_CONFIG_HOME", std::string("relative/path"));  // not absolute: the default applies
    // The cast is unchecked and holds only while OpenUserProfile gives a FileProfile on this
    // platform.
    EXPECT_EQ(static_cast<FileProfile&>(*platform::OpenUserProfile("Ferrowind", "q")).Path(),
              platform::UserHomeFolder() + "/.config/Ferrowind/q.conf");
}

TEST(UserProfile, TheDefaultApplicationIsTheProgramsName)
{
    // Follows the test executable: renaming it changes this result.
    EXPECT_EQ(platform::DefaultApplicationName(), "quillbox_tests");
}
#endif
