// The main window's journal: WriteLog and the points that open, close and delete it.
#include <gtest/gtest.h>

#include "base/Cp1251.h"
#include "fakes/TempDir.h"
#include "fakes/FakeToolkit.h"
#include "fakes/TestMainDlg.h"

using platform::JournalMode;

namespace {

class JournalTest : public ::testing::Test {
protected:
    JournalTest() { app.dlg.m_strLogFile = path; }

    // What the journal file holds once everything buffered has been written.
    std::string Flushed()
    {
        app.dlg.CloseJournal();
        return ReadFileBytes(path);
    }

    TempDir dir;
    std::string path = dir.File("quillbox.log");
    TestMainDlg app;
};

}  // namespace

TEST_F(JournalTest, StampsALineWithTheLocalDateAndTime)
{
    const struct {
        platform::LocalTime time;
        const char* stamp;
    } cases[] = {
        {{2003, 3, 1, 9, 5, 3}, "01.03.2003 09:05:03 "},
        {{1999, 12, 31, 23, 59, 59}, "31.12.1999 23:59:59 "},
        {{2026, 11, 10, 0, 0, 0}, "10.11.2026 00:00:00 "},
    };
    std::string expected;
    ASSERT_TRUE(app.dlg.OpenJournal(JournalMode::Fresh));
    for (const auto& c : cases) {
        app.clock.Set(c.time.year, c.time.month, c.time.day, c.time.hour, c.time.minute, c.time.second);
        app.dlg.WriteLog("Unable login to POP-server as user", true);
        expected += std::string(c.stamp) + "Unable login to POP-server as user\r\n";
    }
    EXPECT_EQ(Flushed(), expected);
}

TEST_F(JournalTest, WritesUnstampedLinesAndLineFeedsInsideTheTextAsCrLf)
{
    ASSERT_TRUE(app.dlg.OpenJournal(JournalMode::Fresh));
    app.dlg.WriteLog("-ERR first\nsecond\rthird", false);
    app.dlg.WriteLog("", false);
    app.dlg.WriteLog(W1251("Получена новая почта (2)"), true);
    EXPECT_EQ(Flushed(), "-ERR first\r\nsecond\rthird\r\n\r\n" +
                             StoredText("01.03.2003 09:05:03 " + W1251("Получена новая почта (2)") + "\r\n"));
}

TEST_F(JournalTest, AClosedJournalWritesNothing)
{
    app.dlg.WriteLog("lost", true);
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    EXPECT_FALSE(FileExists(path));
    app.dlg.CloseJournal();
    app.dlg.CloseAndDeleteJournal(path);
    EXPECT_TRUE(app.window.messageBoxes.empty());
}

// A run of the program: opened fresh at start, closed for the viewer, reopened for
// appending, closed and deleted at exit.
TEST_F(JournalTest, FollowsTheJournalPointsOfARun)
{
    WriteFileBytes(path, "from an earlier run\r\n");
    ASSERT_TRUE(app.dlg.OpenJournal(JournalMode::Fresh));
    EXPECT_EQ(ReadFileBytes(path), "") << "start-up empties the old file";
    app.dlg.WriteLog("before viewing", false);

    app.dlg.CloseJournal();
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    EXPECT_EQ(ReadFileBytes(path), "before viewing\r\n") << "the viewer sees every line";

    ASSERT_TRUE(app.dlg.OpenJournal(JournalMode::Append));
    app.dlg.WriteLog("after viewing", false);
    EXPECT_EQ(Flushed(), "before viewing\r\nafter viewing\r\n");

    ASSERT_TRUE(app.dlg.OpenJournal(JournalMode::Append));
    app.dlg.CloseAndDeleteJournal(path);
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(app.window.messageBoxes.empty());
}

TEST_F(JournalTest, ASettingsChangeDeletesTheOldFileAndStartsTheNewOneEmpty)
{
    const std::string newPath = dir.File("new.log");
    WriteFileBytes(newPath, "stale\r\n");
    ASSERT_TRUE(app.dlg.OpenJournal(JournalMode::Fresh));
    app.dlg.WriteLog("old", false);

    app.dlg.CloseAndDeleteJournal(path);
    app.dlg.m_strLogFile = newPath;
    ASSERT_TRUE(app.dlg.OpenJournal(JournalMode::Exclusive));
    app.dlg.WriteLog("new", false);
    EXPECT_FALSE(FileExists(path));
    app.dlg.CloseJournal();
    EXPECT_EQ(ReadFileBytes(newPath), "new\r\n");
}

TEST_F(JournalTest, CloseAndDeleteLeavesAFileAloneWhileTheJournalIsClosed)
{
    WriteFileBytes(path, "not ours to delete");
    app.dlg.CloseAndDeleteJournal(path);
    EXPECT_EQ(ReadFileBytes(path), "not ours to delete");
}

TEST_F(JournalTest, AFailedOpenShowsOneMessageNamingTheFileAndTheCause)
{
    app.dlg.m_strLogFile = dir.File("no-such-folder/quillbox.log");
    EXPECT_FALSE(app.dlg.OpenJournal(JournalMode::Fresh));
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    ASSERT_EQ(app.window.messageBoxes.size(), 1u);
    const auto& box = app.window.messageBoxes[0];
    EXPECT_NE(box.text.find(app.dlg.m_strLogFile), std::string::npos) << box.text;
    EXPECT_EQ(box.caption, "Quillbox");
    EXPECT_EQ(box.type, ui::MSGBOX_OK | ui::MSGBOX_ICONWARNING);
#ifndef _WIN32
    EXPECT_EQ(box.text, W1251("Не удалось открыть файл журнала \"") + app.dlg.m_strLogFile +
                            W1251("\": файл или папка не найдены (ошибка 2)."));
#endif
    app.dlg.WriteLog("lost", true);  // silent while closed
    EXPECT_EQ(app.window.messageBoxes.size(), 1u);
}

TEST_F(JournalTest, AnEmptyPathFailsWithTheMessage)
{
    app.dlg.m_strLogFile = "";
    EXPECT_FALSE(app.dlg.OpenJournal(JournalMode::Exclusive));
    ASSERT_EQ(app.window.messageBoxes.size(), 1u);
    EXPECT_NE(app.window.messageBoxes[0].text.find("\"\""), std::string::npos) << "names the (empty) file";
}

TEST_F(JournalTest, AJournalHeldExclusivelyByAnotherWindowCannotBeOpened)
{
    TestMainDlg other;
    other.dlg.m_strLogFile = path;
    ASSERT_TRUE(other.dlg.OpenJournal(JournalMode::Exclusive));
    other.dlg.WriteLog("held", false);

    EXPECT_FALSE(app.dlg.OpenJournal(JournalMode::Append));
    EXPECT_EQ(app.window.messageBoxes.size(), 1u);
    other.dlg.CloseJournal();
    EXPECT_EQ(ReadFileBytes(path), "held\r\n");
    EXPECT_TRUE(app.dlg.OpenJournal(JournalMode::Append));
}

TEST(JournalWithoutWindow, AFailedOpenBeforeAttachShowsNothingAndDoesNotCrash)
{
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakeToolkit toolkit;
    CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, {}, toolkit});
    dlg.m_strLogFile = "";
    EXPECT_FALSE(dlg.OpenJournal(JournalMode::Fresh));
}

#ifndef _WIN32
// A full disk: the write fails, nothing is shown, later lines are dropped, and the
// journal stays open so that exit still closes it (and would delete its file).
TEST_F(JournalTest, AFailedWriteIsSilentAndKeepsTheJournalOpen)
{
    app.dlg.m_strLogFile = "/dev/full";
    ASSERT_TRUE(app.dlg.OpenJournal(JournalMode::Fresh));
    app.dlg.WriteLog(std::string(5000, 'x'), true);
    app.dlg.WriteLog("after the failure", false);
    EXPECT_TRUE(app.dlg.IsJournalOpen());
    EXPECT_TRUE(app.window.messageBoxes.empty());
    app.dlg.CloseJournal();  // never CloseAndDeleteJournal here: that would unlink the device
    EXPECT_FALSE(app.dlg.IsJournalOpen());
}
#endif
