/*
 * Checks a buffered journal file opened in one of three modes: Fresh empties it, Exclusive empties
 * it and shuts others out, Append goes on at its end. Text waits in a buffer, with a line feed
 * turned into CR LF, and reaches the disk when the buffer fills or on a flush, a seek to the end,
 * a close or destruction, so the tests do one of these before they compare bytes. A failed open
 * leaves the stream closed; a failed write leaves it open but refusing text until it is closed and
 * opened again.
 */
#include "platform/LocalFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/TempDir.h"

#ifndef _WIN32
#include <cstdlib>
#include <sys/stat.h>
#endif

using platform::FileError;
using platform::JournalMode;
using JournalStream = platform::LocalJournalStream;

namespace {

const char* ModeName(JournalMode mode)
{
    switch (mode) {
    case JournalMode::Fresh: return "Fresh";
    case JournalMode::Exclusive: return "Exclusive";
    case JournalMode::Append: return "Append";
    }
    return "?";
}

class JournalStreamTest : public ::testing::Test {
protected:
    // Opens the test's file in mode, writes text and closes it.
    void WriteOnce(JournalMode mode, const std::string& text)
    {
        // A failed ASSERT leaves this helper, not the calling test, which goes on to its own
        // comparison.
        JournalStream stream;
        FileError error;
        ASSERT_TRUE(stream.Open(path, mode, error)) << ModeName(mode) << ": " << error.number;
        ASSERT_TRUE(stream.SeekToEnd());
        ASSERT_TRUE(stream.WriteString(text));
        ASSERT_TRUE(stream.Close());
    }

    TempDir dir;
    std::string path = dir.File("quillbox.log");
};

}  // namespace

TEST_F(JournalStreamTest, EachModeEmptiesOrKeepsWhatWasThere)
{
    const struct {
        JournalMode mode;
        std::string expected;
    } cases[] = {
        {JournalMode::Fresh, "new\r\n"},
        {JournalMode::Exclusive, "new\r\n"},
        {JournalMode::Append, "old line\r\nnew\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ModeName(c.mode));
        WriteFileBytes(path, "old line\r\n");
        WriteOnce(c.mode, "new\n");
        EXPECT_EQ(ReadFileBytes(path), c.expected);
    }
}

TEST_F(JournalStreamTest, EachModeCreatesAMissingFile)
{
    for (JournalMode mode : {JournalMode::Fresh, JournalMode::Exclusive, JournalMode::Append}) {
        SCOPED_TRACE(ModeName(mode));
        // The mode before left its file behind, so without this the later modes would not be
        // creating one.
        platform::RemoveFile(path);
        ASSERT_FALSE(FileExists(path));
        WriteOnce(mode, "line\n");
        EXPECT_EQ(ReadFileBytes(path), "line\r\n");
    }
}

TEST_F(JournalStreamTest, AppendWritesAtTheEndEvenAfterAnotherWriter)
{
    WriteFileBytes(path, "one\r\n");
    JournalStream first, second;
    FileError error;
    ASSERT_TRUE(first.Open(path, JournalMode::Append, error));
    ASSERT_TRUE(second.Open(path, JournalMode::Append, error));
    ASSERT_TRUE(first.WriteString("two\n"));
    ASSERT_TRUE(first.Close());
    // The file was 5 bytes long when second opened it and is 10 by now. The text must start at
    // byte 10; a position remembered from the open would overwrite what first wrote.
    ASSERT_TRUE(second.WriteString("three\n"));
    ASSERT_TRUE(second.Close());
    EXPECT_EQ(ReadFileBytes(path), "one\r\ntwo\r\nthree\r\n");
}

// Whether a second open succeeds while the first stream holds the file.
TEST_F(JournalStreamTest, OnlyTheExclusiveModeKeepsOthersOut)
{
    const JournalMode modes[] = {JournalMode::Fresh, JournalMode::Exclusive, JournalMode::Append};
    for (JournalMode held : modes) {
        for (JournalMode second : modes) {
            SCOPED_TRACE(std::string(ModeName(held)) + " then " + ModeName(second));
            // One Exclusive side is enough to refuse the second open: Fresh then Append share the
            // file, Append then Exclusive do not. Both streams belong to one process, so on POSIX
            // a lock owned by the process, such as a classic fcntl record lock, would not keep
            // them apart.
            const bool shared = held != JournalMode::Exclusive && second != JournalMode::Exclusive;
            // Declared inside the loop, so both streams are closed and their locks gone before the
            // next pair.
            JournalStream first, other;
            FileError error;
            ASSERT_TRUE(first.Open(path, held, error));
            EXPECT_EQ(other.Open(path, second, error), shared);
            EXPECT_EQ(other.IsOpen(), shared);
            if (!shared) {
                EXPECT_NE(error.number, 0);
                EXPECT_FALSE(error.cause.empty());
            }
        }
    }
}

TEST_F(JournalStreamTest, ARefusedOpenLeavesTheFileAlone)
{
    JournalStream holder, intruder;
    FileError error;
    ASSERT_TRUE(holder.Open(path, JournalMode::Exclusive, error));
    ASSERT_TRUE(holder.WriteString("kept\n"));
    ASSERT_TRUE(holder.SeekToEnd());  // flushes
    // Fresh empties the file, but only once it has the right to it: emptying as part of the open,
    // before the lock is known to be free, would destroy the holder's text.
    EXPECT_FALSE(intruder.Open(path, JournalMode::Fresh, error));
    ASSERT_TRUE(holder.Close());  // before reading: on Windows not even a reader gets in
    EXPECT_EQ(ReadFileBytes(path), "kept\r\n");

    JournalStream exclusive;
    ASSERT_TRUE(holder.Open(path, JournalMode::Append, error));
    EXPECT_FALSE(exclusive.Open(path, JournalMode::Exclusive, error));
    ASSERT_TRUE(holder.Close());
    EXPECT_EQ(ReadFileBytes(path), "kept\r\n");
    EXPECT_TRUE(exclusive.Open(path, JournalMode::Exclusive, error)) << "free again once the holder closed";
}

TEST_F(JournalStreamTest, StoresEachLineFeedAsCrLfAndKeepsCarriageReturns)
{
    // The conversion looks at line feeds alone. A CR already before one is kept and another added,
    // so a\r\nb\n is stored as a\r\r\nb\r\n.
    const struct {
        std::string text;
        std::string stored;
    } cases[] = {
        {"", ""},
        {"a\n", "a\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"a\rb", "a\rb"},
        {"a\r\nb\n", "a\r\r\nb\r\n"},
        {"\r", "\r"},
        {"x\n\ry", "x\r\n\ry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        WriteOnce(JournalMode::Fresh, c.text);
        EXPECT_EQ(ReadFileBytes(path), c.stored);
    }
}

TEST_F(JournalStreamTest, TextReachesTheFileWhenTheBufferFillsAndOnClose)
{
    JournalStream stream;
    FileError error;
    ASSERT_TRUE(stream.Open(path, JournalMode::Fresh, error));
    ASSERT_TRUE(stream.WriteString("short line\n"));
    EXPECT_EQ(ReadFileBytes(path), "") << "a line is not flushed by itself";

    // A line feed whose CR fills the buffer's last byte: the pair must not be split apart.
    const std::string longLine = std::string(4096 - 12 - 1, 'x') + "\n" + std::string(5000, 'y') + "\n";
    // The short line takes 12 bytes of the 4096. The 4083 x's bring that to 4095, the CR is byte
    // 4096 and its LF is the first byte of the next bufferful.
    ASSERT_TRUE(stream.WriteString(longLine));
    const std::string expected = "short line\r\n" + std::string(4096 - 12 - 1, 'x') + "\r\n" +
                                 std::string(5000, 'y') + "\r\n";
    // How much is on disk by now is left open: at least one bufferful, and whatever is there must
    // be the start of the final text.
    const std::string early = ReadFileBytes(path);
    EXPECT_GE(early.size(), 4096u);
    EXPECT_EQ(early, expected.substr(0, early.size()));

    ASSERT_TRUE(stream.Close());
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST_F(JournalStreamTest, DestructionFlushesAndTheStreamOpensAgainAfterClose)
{
    {
        JournalStream stream;
        FileError error;
        ASSERT_TRUE(stream.Open(path, JournalMode::Fresh, error));
        ASSERT_TRUE(stream.WriteString("first\n"));
        ASSERT_TRUE(stream.Close());
        EXPECT_TRUE(stream.Close()) << "closing twice is harmless";
        // The dropped line must be missing from the file for good, not held back until the stream
        // opens again.
        EXPECT_FALSE(stream.WriteString("dropped\n"));
        ASSERT_TRUE(stream.Open(path, JournalMode::Append, error));
        // No Close follows: the destructor at the end of the block has to write this line.
        ASSERT_TRUE(stream.WriteString("second\n"));
    }
    EXPECT_EQ(ReadFileBytes(path), "first\r\nsecond\r\n");
}

TEST_F(JournalStreamTest, OpeningAnOpenStreamClosesTheFirstFile)
{
    const std::string other = dir.File("other.log");
    JournalStream stream;
    FileError error;
    ASSERT_TRUE(stream.Open(path, JournalMode::Exclusive, error));
    ASSERT_TRUE(stream.WriteString("to the first\n"));
    // Opening again must first write out what is buffered for the first file and then release it,
    // or the line would be lost or land in the second.
    ASSERT_TRUE(stream.Open(other, JournalMode::Fresh, error));
    ASSERT_TRUE(stream.WriteString("to the second\n"));
    ASSERT_TRUE(stream.Close());
    EXPECT_EQ(ReadFileBytes(path), "to the first\r\n");
    EXPECT_EQ(ReadFileBytes(other), "to the second\r\n");
    JournalStream exclusive;
    EXPECT_TRUE(exclusive.Open(path, JournalMode::Exclusive, error)) << "the first file's lock is gone";
}

TEST_F(JournalStreamTest, AFailedOpenLeavesTheStreamClosedWithACause)
{
    for (const std::string& bad : {dir.File("no-such-folder/quillbox.log"), std::string(), dir.Path()}) {
        SCOPED_TRACE(bad);
        JournalStream stream;
        FileError error;
        EXPECT_FALSE(stream.Open(bad, JournalMode::Fresh, error));
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_NE(error.number, 0);
        EXPECT_FALSE(error.cause.empty());
        EXPECT_FALSE(stream.WriteString("nothing\n"));
    }
    EXPECT_FALSE(FileExists(dir.File("no-such-folder")));
}

TEST_F(JournalStreamTest, RemoveFileDeletesAndIgnoresAMissingFile)
{
    WriteFileBytes(path, "x");
    platform::RemoveFile(path);
    EXPECT_FALSE(FileExists(path));
    platform::RemoveFile(path);  // already gone: nothing happens
    platform::RemoveFile("");
}

TEST_F(JournalStreamTest, StoresTheProgramsTextsInThePlatformsEncoding)
{
    WriteOnce(JournalMode::Fresh, "Получена новая почта (3)\n");
#ifdef _WIN32
    // Windows-1251, the bytes the journal has always had there.
    EXPECT_EQ(ReadFileBytes(path),
              "\xCF\xEE\xEB\xF3\xF7\xE5\xED\xE0 \xED\xEE\xE2\xE0\xFF \xEF\xEE\xF7\xF2\xE0 (3)\r\n");
#else
    EXPECT_EQ(ReadFileBytes(path), "Получена новая почта (3)\r\n");
#endif
}

#ifndef _WIN32

TEST_F(JournalStreamTest, WritesUtf8AndNamesTheFileInUtf8)
{
    const std::string name = dir.File("журнал 邮件 ✉📬.log");
    JournalStream stream;
    FileError error;
    ASSERT_TRUE(stream.Open(name, JournalMode::Fresh, error));
    ASSERT_TRUE(stream.WriteString("Zoë Čapek, Почта, 邮件, ✉📬\n"));
    // A server's reply in Windows-1251 still makes a UTF-8 file.
    ASSERT_TRUE(stream.WriteString("-ERR \xCE\xF8\xE8\xE1\xEA\xE0\n"));
    ASSERT_TRUE(stream.Close());
    // The last word came in as the bytes CE F8 E8 E1 EA E0, which are no valid UTF-8, while the
    // line before was already UTF-8 and must not be converted a second time.
    EXPECT_EQ(ReadFileBytes(name), "Zoë Čapek, Почта, 邮件, ✉📬\r\n-ERR Ошибка\r\n");
    platform::RemoveFile(name);
    EXPECT_FALSE(FileExists(name));
}

TEST_F(JournalStreamTest, CreatesTheFileForItsOwnerAlone)
{
    // The umask belongs to the whole process, so it is put back straight after the write. At 0 it
    // masks nothing, and the 0600 below can come from the stream alone.
    const mode_t old = ::umask(0);  // even with a permissive umask
    WriteOnce(JournalMode::Fresh, "x\n");
    ::umask(old);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(JournalStreamTest, ReportsTheCauseOfAMissingFolderInPlainWords)
{
    JournalStream stream;
    FileError error;
    ASSERT_FALSE(stream.Open(dir.File("missing/quillbox.log"), JournalMode::Append, error));
    EXPECT_EQ(error.number, ENOENT);
    EXPECT_EQ(error.cause, "файл или папка не найдены");
}

// /dev/full takes the open and refuses every write, as a full disk does.
TEST(JournalStreamFull, AFailedWriteBreaksTheStreamButLeavesItOpen)
{
    JournalStream stream;
    FileError error;
    ASSERT_TRUE(stream.Open("/dev/full", JournalMode::Fresh, error)) << error.number;
    EXPECT_TRUE(stream.WriteString("buffered\n")) << "nothing reaches the file yet";
    // 5000 bytes do not fit the buffer of 4096, so a write to the device is forced and fails.
    EXPECT_FALSE(stream.WriteString(std::string(5000, 'x')));
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_FALSE(stream.WriteString("dropped\n")) << "a broken stream writes nothing more";
    // Close reports the failure but closes all the same, so the stream can be opened again below.
    EXPECT_FALSE(stream.Close());
    EXPECT_FALSE(stream.IsOpen());

    ASSERT_TRUE(stream.Open("/dev/full", JournalMode::Append, error));
    EXPECT_TRUE(stream.WriteString("short\n"));
    EXPECT_FALSE(stream.Close()) << "the flush on close fails too";
}

// Gives a test a free hand with two environment variables and puts them back afterwards. They
// belong to the process, so a changed HOME would reach the tests that run later; TearDown runs
// even when an ASSERT has ended the test early.
class DefaultJournalPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SaveVariable("XDG_STATE_HOME", m_state);
        SaveVariable("HOME", m_home);
    }
    void TearDown() override
    {
        RestoreVariable("XDG_STATE_HOME", m_state);
        RestoreVariable("HOME", m_home);
    }

    TempDir dir;

private:
    // Unset and empty are different states, so a flag stands beside the text.
    struct Saved {
        bool set = false;
        std::string value;
    };
    static void SaveVariable(const char* name, Saved& saved)
    {
        const char* value = std::getenv(name);
        saved.set = value != nullptr;
        // Copies the text, as the pointer from getenv may no longer hold once setenv changes the
        // variable.
        saved.value = value != nullptr ? value : "";
    }
    static void RestoreVariable(const char* name, const Saved& saved)
    {
        if (saved.set)
            ::setenv(name, saved.value.c_str(), 1);
        else
            ::unsetenv(name);
    }
    Saved m_state, m_home;
};

TEST_F(DefaultJournalPathTest, LivesInTheStateDirectoryWhoseFolderItCreates)
{
    ::setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    EXPECT_EQ(platform::DefaultJournalPath(), dir.File("state/quillbox/quillbox.log"));
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("state/quillbox").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(FileExists(dir.File("state/quillbox/quillbox.log"))) << "only the folder is made";
}

TEST_F(DefaultJournalPathTest, FallsBackToTheHomeFolderWithoutAValidStateVariable)
{
    ::setenv("HOME", dir.Path().c_str(), 1);
    // The variable is tried unset, empty and relative. The cast gives the braced list one element
    // type, const char*; a bare nullptr beside string literals would not compile.
    for (const char* state : {static_cast<const char*>(nullptr), "", "relative/state"}) {
        SCOPED_TRACE(state == nullptr ? "unset" : state);
        if (state == nullptr)
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", state, 1);
        EXPECT_EQ(platform::DefaultJournalPath(), dir.File(".local/state/quillbox/quillbox.log"));
    }
    EXPECT_FALSE(FileExists("relative"));

    JournalStream stream;
    FileError error;
    EXPECT_TRUE(stream.Open(platform::DefaultJournalPath(), JournalMode::Fresh, error)) << "opens on a fresh account";
}

#endif  // !_WIN32

// The stream knows the file's size as it leaves it, which bounds the journal: what an
// appending open found, each line feed as two bytes, text as stored; and it empties the
// file to go on at its start, in every mode.
TEST_F(JournalStreamTest, KnowsTheSizeItLeavesAndEmptiesTheFileToGoOnAtItsStart)
{
    const std::string text = "a\nб\n";
    const std::string stored = StoredText(text);  // as on disk, each of its two line feeds a byte short
    for (const JournalMode mode : {JournalMode::Fresh, JournalMode::Exclusive, JournalMode::Append}) {
        SCOPED_TRACE(ModeName(mode));
        WriteFileBytes(path, "old\r\n");
        JournalStream stream;
        FileError error;
        ASSERT_TRUE(stream.Open(path, mode, error)) << error.number;
        const std::uint64_t found = mode == JournalMode::Append ? 5 : 0;
        EXPECT_EQ(stream.Size(), found);
        ASSERT_TRUE(stream.SeekToEnd());
        ASSERT_TRUE(stream.WriteString(text));
        // In UTF-8 the text is 5 bytes, as б takes two, and its line feeds add 2 more: the size
        // goes from 0 to 7, or from 5 to 12 when appending.
        EXPECT_EQ(stream.Size(), found + stored.size() + 2) << "buffered text counts";
        ASSERT_TRUE(stream.Flush());
        const bool readable = mode != JournalMode::Exclusive;  // Windows lets no one else open it then
        if (readable) {
            EXPECT_EQ(ReadFileBytes(path).size(), stream.Size());
        }

        ASSERT_TRUE(stream.WriteString("dropped"));
        // The text just written is still in the buffer, so emptying the file alone is not enough;
        // the buffer has to be discarded too, or the word would turn up later.
        ASSERT_TRUE(stream.Empty());
        EXPECT_EQ(stream.Size(), 0u);
        if (readable) {
            EXPECT_EQ(ReadFileBytes(path), "");
        }
        // The next byte must go to offset 0. Keeping the old position after cutting the file would
        // leave a gap of zeros before the x.
        ASSERT_TRUE(stream.WriteString("x\n"));
        ASSERT_TRUE(stream.Close());
        EXPECT_EQ(ReadFileBytes(path), "x\r\n");
        // A closed stream reports 0, though the file holds 3 bytes.
        EXPECT_EQ(stream.Size(), 0u) << "closed";
    }
}
