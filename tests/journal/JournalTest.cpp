// The journal: its lines and blocks, the five points that open, close and delete it, and
// what an open that fails leaves behind.
#include "journal/Journal.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fakes/FakeClock.h"
#include "fakes/TempDir.h"

using platform::JournalMode;

namespace {

// googletest builds a new fixture for each test, so a test begins with a closed journal and a
// directory of its own.
class JournalTest : public ::testing::Test {
protected:
    // An empty path stands for the fixture's own file. The error is dropped here; a test that
    // needs the cause asks one of the journal points for it.
    bool Open(JournalMode mode, const std::string& at = "")
    {
        platform::FileError error;
        return journal.Open(at.empty() ? path : at, mode, error);
    }

    // What the journal file holds once everything buffered has been written.
    std::string Flushed()
    {
        // Lines may still sit in the stream's buffer, so the journal has to be closed before its
        // file is read. A test that goes on writing after this must open it again.
        journal.Close();
        return ReadFileBytes(path);
    }

    // The order matters: path is made from dir and journal takes clock, so each must come after
    // what it uses. Destruction runs backwards, so the journal is gone before the directory object
    // is.
    TempDir dir;
    std::string path = dir.File("quillbox.log");
    FakeClock clock;
    CJournal journal{clock, platform::SystemFiles()};
};

}  // namespace

TEST_F(JournalTest, StampsALineWithTheLocalDateAndTime)
{
    // Day and month come first and are padded to two digits, and a blank ends the stamp: 2003, 3,
    // 1, 9, 5, 3 gives "01.03.2003 09:05:03 ".
    const struct {
        platform::LocalTime time;
        const char* stamp;
    } cases[] = {
        {{2003, 3, 1, 9, 5, 3}, "01.03.2003 09:05:03 "},
        {{1999, 12, 31, 23, 59, 59}, "31.12.1999 23:59:59 "},
        {{2026, 11, 10, 0, 0, 0}, "10.11.2026 00:00:00 "},
    };
    std::string expected;
    ASSERT_TRUE(Open(JournalMode::Fresh));
    for (const auto& c : cases) {
        // The clock moves before each line, so a stamp taken once at opening would fail from the
        // second case on.
        clock.Set(c.time.year, c.time.month, c.time.day, c.time.hour, c.time.minute, c.time.second);
        journal.WriteLine("Unable login to POP-server as user", true);
        expected += std::string(c.stamp) + "Unable login to POP-server as user\r\n";
    }
    EXPECT_EQ(Flushed(), expected);
}

TEST_F(JournalTest, WritesUnstampedLinesAndLineFeedsInsideTheTextAsCrLf)
{
    ASSERT_TRUE(Open(JournalMode::Fresh));
    journal.WriteLine("-ERR first\nsecond\rthird", false);
    journal.WriteLine("", false);
    journal.WriteLine("Получена новая почта (2)", true);
    EXPECT_EQ(Flushed(), "-ERR first\r\nsecond\rthird\r\n\r\n" +
                             StoredText("01.03.2003 09:05:03 Получена новая почта (2)\r\n"));
}

TEST_F(JournalTest, ABlockIsStampedLineByLineAndWrittenWhenItEnds)
{
    ASSERT_TRUE(Open(JournalMode::Fresh));
    {
        CJournalBlock block(journal);
        block.Line("Command Retr 2 is failed", true);
        // The second line must carry 09:06:00 although both are written together at the end: a
        // stamp is taken when Line is called, not when the block reaches the file.
        clock.Set(2003, 3, 1, 9, 6, 0);  // the send took a minute
        block.Line("Message 2 is forwarded to me@example.org", true);
        block.Line("", false);
        // Closing pushes out whatever the journal itself has buffered, so an empty file proves
        // that the lines are still held by the block. The journal is then reopened before the
        // block ends, as a closed one would drop the block, and in Append mode.
        journal.Close();
        EXPECT_EQ(ReadFileBytes(path), "") << "nothing of the block before it ends";
        ASSERT_TRUE(Open(JournalMode::Append));
    }
    EXPECT_EQ(Flushed(), "01.03.2003 09:05:03 Command Retr 2 is failed\r\n"
                         "01.03.2003 09:06:00 Message 2 is forwarded to me@example.org\r\n\r\n");
}

TEST_F(JournalTest, ANamedBlockBeginsEachLineWithTheNameAndLeavesEmptyLinesEmpty)
{
    ASSERT_TRUE(Open(JournalMode::Fresh));
    {
        CJournalBlock block(journal, "Дом: ");
        block.Line("Unable connect to POP-server pop.home.example", true);
        block.Line("connect() failed with error 111\n", false);  // a failure text of its own lines
        block.Line("", false);
    }
    EXPECT_EQ(Flushed(), StoredText("Дом: 01.03.2003 09:05:03 Unable connect to POP-server pop.home.example\r\n"
                                    "Дом: connect() failed with error 111\r\n\r\n\r\n"));
}

// A listener beside the file (the service's standard error) is told each block whole, as
// the file gets it: its prefix and its texts without stamps, also while the file is closed.
TEST_F(JournalTest, AListenerIsToldEachBlockAsItIsWrittenAlsoWhileTheFileIsClosed)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> told;
    journal.SetListener([&](const std::string& prefix, const std::vector<std::string>& texts) {
        told.emplace_back(prefix, texts);
    });
    ASSERT_TRUE(Open(JournalMode::Fresh));
    {
        CJournalBlock block(journal, "Дом: ");
        block.Line("Unable login to POP-server as user", true);
        EXPECT_TRUE(told.empty()) << "nothing of a block before it ends";
        block.Line("-ERR [AUTH] Authentication failed.", false);
        block.Line("", false);
    }
    journal.Close();
    journal.WriteLine("Получена новая почта (2)", true);  // the file closed: the listener still
    CJournalBlock(journal).Write();                      // a block of no lines is no block

    using Told = std::pair<std::string, std::vector<std::string>>;
    EXPECT_EQ(told, (std::vector<Told>{
                        {"Дом: ", {"Unable login to POP-server as user", "-ERR [AUTH] Authentication failed.", ""}},
                        {"", {"Получена новая почта (2)"}},
                    }));
    journal.SetListener(nullptr);
    journal.WriteLine("not told", true);
    EXPECT_EQ(told.size(), 2u);
}

// A program that is killed keeps what it wrote: each block is in the file as soon as it
// ends, while the journal stays open, and in the bytes it always had.
TEST_F(JournalTest, EachBlockIsInTheFileWhenItEnds)
{
#ifdef _WIN32
    // Held exclusively, the file is not to be read by anyone else while open.
    const JournalMode modes[] = {JournalMode::Fresh, JournalMode::Append};
#else
    const JournalMode modes[] = {JournalMode::Fresh, JournalMode::Exclusive, JournalMode::Append};
#endif
    for (const JournalMode mode : modes) {
        ASSERT_TRUE(Open(mode));
        const std::string before = ReadFileBytes(path);
        {
            CJournalBlock block(journal);
            block.Line("Forward message #3 is failed", true);
            block.Line("recv() is failed with WinSock error #110", false);
            block.Line("", false);
        }
        const std::string block = "01.03.2003 09:05:03 Forward message #3 is failed\r\n"
                                  "recv() is failed with WinSock error #110\r\n\r\n";
        EXPECT_EQ(ReadFileBytes(path), before + block) << "while open";
        journal.WriteLine("Получена новая почта (1)", true);
        EXPECT_EQ(ReadFileBytes(path),
                  before + block + StoredText("01.03.2003 09:05:03 Получена новая почта (1)\r\n"));
        journal.Close();
    }
}

// Checks run on threads of their own: their blocks never mix, whatever the timing.
TEST_F(JournalTest, BlocksOfSeveralThreadsNeverInterleave)
{
    ASSERT_TRUE(Open(JournalMode::Fresh));
    constexpr int kThreads = 4;
    constexpr int kBlocks = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int b = 0; b < kBlocks; ++b) {
                CJournalBlock block(journal);
                const std::string name = std::to_string(t);
                // Both lines carry the number of their thread, so a mixed block shows itself, for
                // instance as "head 1" followed by "detail 2".
                block.Line("head " + name, false);
                block.Line("detail " + name, false);
                block.Line("", false);
            }
        });
    // All writers must have finished before Flushed closes the journal they share; a block that
    // ended later would be lost.
    for (std::thread& thread : threads)
        thread.join();
    const std::string bytes = Flushed();
    std::size_t at = 0;
    int blocks = 0;
    while (at < bytes.size()) {
        // A block's empty line makes its end visible: "detail 0\r\n" followed by "\r\n" gives the
        // first double line end after the head. A remainder without one is a torn block and stops
        // the test.
        const std::size_t end = bytes.find("\r\n\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string block = bytes.substr(at, end - at);
        // The name starts after the five characters of "head ". In "head 0\r\n" the line end is
        // found at 6, and 6 - 5 leaves the one character "0".
        const std::string name = block.substr(5, block.find("\r\n") - 5);
        EXPECT_EQ(block, "head " + name + "\r\ndetail " + name);
        at = end + 4;
        ++blocks;
    }
    // 4 threads with 200 blocks each make 800. The comparison above cannot notice a block that is
    // missing altogether, but this count does.
    EXPECT_EQ(blocks, kThreads * kBlocks);
}

TEST_F(JournalTest, AClosedJournalWritesNothing)
{
    // The journal has not been opened in this test, so each call must return without creating a
    // file.
    journal.WriteLine("lost", true);
    // The block is a temporary that ends with this statement, so its attempt to write happens here
    // and not at the end of the test.
    CJournalBlock(journal).Line("lost too", false);
    EXPECT_FALSE(journal.IsOpen());
    EXPECT_FALSE(FileExists(path));
    journal.Close();
    journal.CloseAndDelete(path);
}

// A run of the program: opened fresh at start, closed for the viewer, reopened for
// appending, closed and deleted at exit.
TEST_F(JournalTest, FollowsTheJournalPointsOfARun)
{
    WriteFileBytes(path, "from an earlier run\r\n");
    // A journal point returns a failure that tests true only when an open went wrong, so false
    // means that it succeeded.
    ASSERT_FALSE(journal.AtStartUp(1, path));
    EXPECT_EQ(ReadFileBytes(path), "") << "start-up empties the old file";
    journal.WriteLine("before viewing", false);

    journal.BeforeViewer();
    EXPECT_FALSE(journal.IsOpen());
    EXPECT_EQ(ReadFileBytes(path), "before viewing\r\n") << "the viewer sees every line";

    ASSERT_FALSE(journal.AfterViewer(1, path));
    journal.WriteLine("after viewing", false);
    // The earlier line must still be there: reopening after the viewer appends, whereas start-up
    // empties the file.
    journal.BeforeViewer();
    EXPECT_EQ(ReadFileBytes(path), "before viewing\r\nafter viewing\r\n");

    // The journal must be open again for AtExit to delete the file, because a closed journal
    // leaves it alone.
    ASSERT_FALSE(journal.AfterViewer(1, path));
    journal.AtExit(path);
    EXPECT_FALSE(journal.IsOpen());
    EXPECT_FALSE(FileExists(path));
}

TEST_F(JournalTest, StartUpAndTheViewerOpenOnlyWhenOnWithAPath)
{
    // Any value but 0 switches the journal on, hence the case with 2. Without a path nothing is
    // opened, even when it is on.
    const struct {
        int on;
        bool withPath;
        bool opens;
    } cases[] = {{1, true, true}, {2, true, true}, {0, true, false}, {1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.on) + (c.withPath ? " with a path" : " without a path"));
        const std::string at = c.withPath ? path : "";
        // Having nothing to open is no failure: the cases that are off or lack a path must return
        // an empty result as well.
        EXPECT_FALSE(journal.AtStartUp(c.on, at));
        EXPECT_EQ(journal.IsOpen(), c.opens);
        EXPECT_EQ(FileExists(path), c.opens);
        journal.BeforeViewer();
        EXPECT_FALSE(journal.AfterViewer(c.on, at));
        EXPECT_EQ(journal.IsOpen(), c.opens);
        // Deletes the file where the case opened one, so that the next case starts without it and
        // FileExists tells what that case did.
        journal.AtExit(path);
        EXPECT_FALSE(FileExists(path));
    }
}

TEST_F(JournalTest, ASettingsChangeDeletesTheOldFileAndStartsTheNewOneEmptyAndHeld)
{
    const std::string newPath = dir.File("new.log");
    [[maybe_unused]] const std::string otherCase = dir.File("Quillbox.log");
    struct Case {
        const char* what;
        int on;
        std::string to;
        // newOpen says whether the change opened a file anew. It is false for "nothing changed"
        // although the journal stays open there, because the old stream simply goes on.
        bool oldDeleted, newOpen;
    };
    const Case cases[] = {
        {"nothing changed", 1, path, false, false},
        {"another path", 1, newPath, true, true},
#ifndef _WIN32  // Windows' file names know no case: that would be the same file
        {"only a letter's case", 1, otherCase, true, true},
#endif
        {"switched off", 0, path, true, false},
        {"any other value but 0 is on, and counts as a change", 3, path, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Where the target is another file, this text must vanish: only "new" may be found in it
        // later. Where it is the same path, start-up has already emptied it.
        WriteFileBytes(c.to, "stale\r\n");
        ASSERT_FALSE(journal.AtStartUp(1, path));
        journal.WriteLine("old", false);
        // The old switch and path come first, then the new ones; the journal decides from the
        // difference. Going from 1 to 3 with the same path is a change, so the file is deleted and
        // made again.
        EXPECT_FALSE(journal.AfterSettingsSaved(1, path, c.on, c.to));
        if (!c.oldDeleted) {
            EXPECT_TRUE(journal.IsOpen()) << "the journal goes on as it was";
        } else {
            EXPECT_EQ(journal.IsOpen(), c.newOpen);
            // The old path exists afterwards only if the new journal was opened at that very path,
            // as in the change from 1 to 3.
            EXPECT_EQ(FileExists(path), c.newOpen && c.to == path);
        }
        if (c.newOpen) {
            journal.WriteLine("new", false);
            // A second journal in the same process is refused too, so the hold belongs to the open
            // file and not to the program.
            CJournal other(clock, platform::SystemFiles());
            platform::FileError error;
            EXPECT_FALSE(other.Open(c.to, JournalMode::Append, error)) << "held exclusively";
            journal.Close();
            EXPECT_EQ(ReadFileBytes(c.to), "new\r\n");
        }
        journal.Close();
        // Close leaves the files in place, so both are removed to keep one case from feeding the
        // next. If both paths are the same, the second call finds nothing to remove.
        platform::SystemFiles().RemoveFile(path);
        platform::SystemFiles().RemoveFile(c.to);
    }
}

TEST_F(JournalTest, APointThatCannotOpenSaysWhyAndLeavesTheJournalClosed)
{
    // The folder does not exist, so the open itself fails and the system supplies the number and
    // the cause.
    const std::string missing = dir.File("no-such-folder/quillbox.log");
    const CJournal::OpenFailure atStart = journal.AtStartUp(1, missing);
    ASSERT_TRUE(atStart);
    EXPECT_NE(atStart->number, 0);
    EXPECT_FALSE(atStart->cause.empty());
    EXPECT_FALSE(journal.IsOpen());
    EXPECT_TRUE(journal.AfterViewer(1, missing));
    // The sheet does not test the path for emptiness: an empty one fails and says so.
    EXPECT_TRUE(journal.AfterSettingsSaved(0, path, 1, ""));
    journal.WriteLine("lost", true);  // silent while closed
    EXPECT_FALSE(journal.IsOpen());
}

TEST_F(JournalTest, CloseAndDeleteLeavesAFileAloneWhileTheJournalIsClosed)
{
    WriteFileBytes(path, "not ours to delete");
    // Knowing the path is not enough to delete: the file goes only if this journal has it open,
    // and here it was not opened at all.
    journal.CloseAndDelete(path);
    journal.AtExit(path);
    EXPECT_EQ(ReadFileBytes(path), "not ours to delete");
}

TEST_F(JournalTest, AJournalHeldExclusivelyByAnotherCannotBeOpened)
{
    CJournal other(clock, platform::SystemFiles());
    platform::FileError error;
    ASSERT_TRUE(other.Open(path, JournalMode::Exclusive, error));
    other.WriteLine("held", false);

    // Even appending is refused while the other journal holds the file. The same call succeeds
    // below once that one has closed, so nothing but the hold was in the way.
    EXPECT_FALSE(Open(JournalMode::Append));
    other.Close();
    EXPECT_EQ(ReadFileBytes(path), "held\r\n");
    EXPECT_TRUE(Open(JournalMode::Append));
}

#ifndef _WIN32
// A full disk: the write fails, nothing is reported, later lines are dropped, and the
// journal stays open so that exit still closes it (and would delete its file).
TEST_F(JournalTest, AFailedWriteIsSilentAndKeepsTheJournalOpen)
{
    // This device opens normally but fails each write for lack of space, so the error comes only
    // after a successful open.
    ASSERT_TRUE(Open(JournalMode::Fresh, "/dev/full"));
    journal.WriteLine(std::string(5000, 'x'), true);
    journal.WriteLine("after the failure", false);
    EXPECT_TRUE(journal.IsOpen());
    journal.Close();  // never CloseAndDelete here: that would unlink the device
    EXPECT_FALSE(journal.IsOpen());
}
#endif

// A failure told at every check cannot grow the journal without bound: a block that finds
// it at its bound empties it first and says so; below the bound every byte stays as
// written, also across the viewer's reopening for appending.
TEST_F(JournalTest, ABlockThatFindsTheJournalAtItsBoundEmptiesItAndSaysSo)
{
    const std::string line(1000, 'x');  // 1,002 bytes stored
    const std::uint64_t fitting = JOURNAL_MAX_BYTES / 1002;
    ASSERT_TRUE(Open(JournalMode::Fresh));
    for (std::uint64_t i = 0; i < fitting; ++i)
        journal.WriteLine(line, false);
    journal.BeforeViewer();
    EXPECT_EQ(ReadFileBytes(path).size(), fitting * 1002) << "emptied below the bound";
    ASSERT_FALSE(journal.AfterViewer(1, path));  // appending: what the file held counts

    journal.WriteLine(line, false);  // takes it past the bound: written whole all the same
    journal.WriteLine("Unable connect to POP-server pop.example.org on port 110", true);
    const std::string emptied = "01.03.2003 09:05:03 The journal reached " + std::to_string(JOURNAL_MAX_BYTES) +
                                " bytes and was emptied; it goes on here\r\n\r\n";
    EXPECT_EQ(Flushed(), emptied + "01.03.2003 09:05:03 Unable connect to POP-server pop.example.org on port 110\r\n");

    // A journal opened emptied begins with the bound again.
    ASSERT_TRUE(Open(JournalMode::Exclusive));
    journal.WriteLine("one", false);
    EXPECT_EQ(Flushed(), "one\r\n");
}
