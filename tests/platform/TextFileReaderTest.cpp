// The platform's line reader: line ends, the program's texts, and opening rules.
#include "platform/LocalFiles.h"

#include <gtest/gtest.h>

#include "fakes/TempDir.h"

namespace {

// Reads until ReadString returns false and requires that failing call to leave the string empty. A
// last line without a line end must therefore arrive through a successful call, or it would be
// missing from the result.
std::vector<std::string> ReadAll(platform::TextFileReader& reader)
{
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadString(line))
        lines.push_back(line);
    EXPECT_EQ(line, "");
    return lines;
}

}  // namespace

TEST(TextFileReader, ReadsLinesAcrossItsBufferAndFromTheBeginAgain)
{
    TempDir dir;
    const std::string path = dir.File("long.log");
    std::string bytes;
    std::vector<std::string> expected;
    // Line i is i % 13 letters followed by the number: 0 gives "0", 14 gives "x14". The changing
    // lengths move the line ends to different offsets from read to read.
    for (int i = 0; i < 2000; ++i) {  // well past one buffer, with lines split across reads
        expected.push_back(std::string(static_cast<std::size_t>(i % 13), 'x') + std::to_string(i));
        bytes += expected.back() + "\r\n";
    }
    expected.push_back(std::string(10000, 'y'));  // longer than the buffer, no line end
    bytes += expected.back();
    WriteFileBytes(path, bytes);

    platform::LocalTextFileReader reader;
    platform::FileError error;
    ASSERT_TRUE(reader.Open(path, error));
    EXPECT_EQ(ReadAll(reader), expected);
    // ReadAll has run to the end of the file, so the rewind must also drop whatever end state or
    // buffered bytes the reader still holds.
    EXPECT_TRUE(reader.SeekToBegin());
    std::string first;
    EXPECT_TRUE(reader.ReadString(first));
    EXPECT_EQ(first, "0");
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.ReadString(first));
}

TEST(TextFileReader, GivesTheProgramsTextsBack)
{
    TempDir dir;
    const std::string path = dir.File("журнал 邮件 ✉📬.log");
    // Both the path and the content hold characters outside ASCII, so the test fails if either is
    // converted wrongly.
    WriteFileBytes(path, StoredText("Получена новая почта (1)\r\n"));
    platform::LocalTextFileReader reader;
    platform::FileError error;
    ASSERT_TRUE(reader.Open(path, error)) << error.cause;
    EXPECT_EQ(ReadAll(reader), std::vector<std::string>{"Получена новая почта (1)"});
}

TEST(TextFileReader, AMissingFileIsNotCreatedAndSaysWhy)
{
    TempDir dir;
    const std::string path = dir.File("missing.log");
    platform::LocalTextFileReader reader;
    platform::FileError error;
    EXPECT_FALSE(reader.Open(path, error));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_NE(error.number, 0);
    EXPECT_FALSE(error.cause.empty());
    EXPECT_FALSE(FileExists(path));
}

TEST(TextFileReader, OpensWhileTheJournalAppendsButNotWhileItIsHeldExclusively)
{
    TempDir dir;
    const std::string path = dir.File("journal.log");
    platform::LocalJournalStream journal;
    platform::FileError error;
    ASSERT_TRUE(journal.Open(path, platform::JournalMode::Append, error));
    platform::LocalTextFileReader reader;
    EXPECT_TRUE(reader.Open(path, error));
    // Both handles are closed before the exclusive open, which leaves the journal as the sole
    // holder when the reader tries again.
    reader.Close();
    journal.Close();

    ASSERT_TRUE(journal.Open(path, platform::JournalMode::Exclusive, error));
    EXPECT_FALSE(reader.Open(path, error));
    journal.Close();
}
