// The journal viewer and ShowJournal: the rows it shows, its look, and the journal
// closed while it shows and reopened for appending afterwards.
#include <gtest/gtest.h>

#include "fakes/TempDir.h"
#include "fakes/TestMainDlg.h"
#include "journal/LogviewDlg.h"

namespace {

// Runs the viewer without a real window. DoModal on the fake toolkit calls the onModal hook, which
// attaches the dialog to the viewer fake, runs OnInitDialog, keeps its result and takes the dialog
// down again. Tests then read what is left in viewer and in the two flags.
class LogviewTest : public ::testing::Test {
protected:
    LogviewTest()
    {
        // The viewer takes its path from the profile, not from the main dialog's settings.
        app.profile.values[{"Setting", "log-file"}] = path;
        // The toolkit makes the viewer's window, runs its start and destroys it again.
        app.toolkit.onModal = [this](ui::Dialog& dialog) {
            dialog.Attach(viewer);
            initResult = dialog.OnInitDialog();
            // Looked at after OnInitDialog and before OnDestroy: the rows are loaded by then, and
            // the file should already be closed.
            if (auto* logview = dynamic_cast<CLogviewDlg*>(&dialog))
                fileOpenWhileShown = logview->m_file->IsOpen();
            dialog.OnDestroy();
            dialog.Detach();
        };
    }

    const std::vector<std::string>& Rows() { return viewer.listViews[IDC_LOG_LIST].rows; }

    TempDir dir;
    std::string path = dir.File("quillbox.log");
    TestMainDlg app;
    FakeWindowHost viewer;
    bool initResult = false;
    // Starts as true, so the first expectation of false holds only if the hook has really looked
    // at the dialog.
    bool fileOpenWhileShown = true;
};

}  // namespace

// A line feed ends a row, and a carriage return directly before it goes with it. Text after the
// last line end makes a row of its own, but a line end at the end of the file adds none: "a\r\nb"
// gives two rows, "x\ry\r\n" one.
TEST_F(LogviewTest, ShowsOneRowPerLineInFileOrder)
{
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> rows;
    } cases[] = {
        {"five lines, the last blank", "one\r\ntwo\r\nthree\r\nfour\r\n\r\n", {"one", "two", "three", "four", ""}},
        {"empty file", "", {}},
        // An error text ending in a line feed, followed by the block's empty line.
        {"error text ending in LF", "12.01.2026 10:00:00 Unable to connect\r\nConnection refused\r\n\r\n\r\n",
         {"12.01.2026 10:00:00 Unable to connect", "Connection refused", "", ""}},
        {"last line without line end", "a\r\nb", {"a", "b"}},
        {"a carriage return inside a line stays", "x\ry\r\n", {"x\ry"}},
        {"bare line feeds", "a\nb\n", {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.bytes);
        // A new fake for each case, or the previous case's window state would still be there.
        viewer = FakeWindowHost();
        CLogviewDlg dlg(app.profile, platform::SystemFiles(), nullptr);
        app.toolkit.DoModal(dlg, nullptr);
        EXPECT_TRUE(initResult);
        EXPECT_EQ(Rows(), c.rows);
        // No EndDialog and no message: an empty file is shown as an empty list, not treated as a
        // failure.
        EXPECT_TRUE(viewer.endResults.empty());
        EXPECT_TRUE(viewer.messageBoxes.empty());
        EXPECT_FALSE(fileOpenWhileShown);
    }
}

TEST_F(LogviewTest, TheListIsLightGreenWithFullRowSelectionAndOneWideColumn)
{
    WriteFileBytes(path, "line\r\n");
    CLogviewDlg dlg(app.profile, platform::SystemFiles(), nullptr);
    app.toolkit.DoModal(dlg, nullptr);
    const FakeListView& list = viewer.listViews[IDC_LOG_LIST];
    EXPECT_EQ(list.extendedStyle, 0x20u);
    EXPECT_EQ(list.bkColor, 12509600u);
    // The text background is a separate setting; if it differed, the rows' text would stand on
    // patches of another colour.
    EXPECT_EQ(list.textBkColor, 12509600u);
    ASSERT_EQ(list.columns.size(), 1u);
    EXPECT_EQ(list.columns[0].index, 0);
    EXPECT_EQ(list.columns[0].heading, "");
    EXPECT_EQ(list.columns[0].format, 0);
    EXPECT_EQ(list.columns[0].width, 800);

    const ui::DialogTemplate& t = dlg.Template();
    EXPECT_EQ(t.id, 139);
    EXPECT_EQ(t.caption, "Журнал");
    EXPECT_EQ(t.cx, 276);
    EXPECT_EQ(t.cy, 154);
    ASSERT_EQ(t.controls.size(), 2u);
    EXPECT_EQ(t.controls[0].id, ui::ID_OK);
    EXPECT_EQ(t.controls[0].text, "&Закрыть");
    EXPECT_EQ(t.controls[1].kind, ui::ControlKind::ListView);
    // The mask compares just these bits, so the template may carry other styles as well.
    EXPECT_EQ(t.controls[1].style & 0x4005u, 0x4005u);  // report, single selection, no header
    EXPECT_EQ(t.controls[1].exStyle, 0x20200u);
}

TEST_F(LogviewTest, ProgramTextsComeBackAsTheyWereWritten)
{
    // The journal's own stream writes the file, in whatever form this platform stores.
    app.dlg.m_settings.m_strLogFile = path;
    ASSERT_TRUE(app.dlg.OpenJournal(platform::JournalMode::Fresh));
    app.dlg.WriteLog("Получена новая почта (2)", true);
    app.dlg.WriteLog("", false);
    app.dlg.CloseJournal();
    CLogviewDlg dlg(app.profile, platform::SystemFiles(), nullptr);
    app.toolkit.DoModal(dlg, nullptr);
    // The stamp is the fake clock's starting time, as this test never sets it. The row is expected
    // in UTF-8 on both platforms, so on Windows the viewer has to convert back from Windows-1251.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"01.03.2003 09:05:03 Получена новая почта (2)", ""}));
}

TEST_F(LogviewTest, AnEmptyPathClosesTheWindowSilently)
{
    // Replaces the path the fixture put into the profile.
    app.profile.values[{"Setting", "log-file"}] = std::string();
    CLogviewDlg dlg(app.profile, platform::SystemFiles(), nullptr);
    app.toolkit.DoModal(dlg, nullptr);
    EXPECT_FALSE(initResult);
    EXPECT_EQ(viewer.endResults.size(), 1u);
    EXPECT_TRUE(viewer.messageBoxes.empty());
    EXPECT_TRUE(Rows().empty());
}

// Nothing writes the file here, so opening it fails; unlike an empty path, that is told to the
// user.
TEST_F(LogviewTest, AMissingFileShowsTheFileErrorAndClosesTheWindow)
{
    CLogviewDlg dlg(app.profile, platform::SystemFiles(), nullptr);
    app.toolkit.DoModal(dlg, nullptr);
    EXPECT_FALSE(initResult);
    ASSERT_EQ(viewer.messageBoxes.size(), 1u);
    // Position 0 means that the message begins with this text; whatever follows it is not
    // compared.
    EXPECT_EQ(viewer.messageBoxes[0].text.find("Не удалось открыть файл журнала \"" + path + "\""), 0u);
    EXPECT_EQ(viewer.messageBoxes[0].type, 0x30u);
    EXPECT_EQ(viewer.events.back(), "EndDialog 2");  // after the message
    // The file is opened before the list is set up, so a failure leaves no columns behind.
    EXPECT_TRUE(viewer.listViews[IDC_LOG_LIST].columns.empty());
}

TEST_F(LogviewTest, ShowsTheFileTheProfileNamesEvenWhenTheJournalIsElsewhere)
{
    const std::string other = dir.File("other.log");
    WriteFileBytes(other, "from the profile\r\n");
    app.profile.values[{"Setting", "log-file"}] = other;
    // No file exists at this path, so a viewer that followed the settings would show an error
    // instead of the row.
    app.dlg.m_settings.m_strLogFile = path;
    CLogviewDlg dlg(app.profile, platform::SystemFiles(), nullptr);
    app.toolkit.DoModal(dlg, nullptr);
    EXPECT_EQ(dlg.m_strPath, other);
    EXPECT_EQ(Rows(), std::vector<std::string>{"from the profile"});
}

// ShowJournal closes the journal, runs the viewer modally and then opens the journal again, so the
// closed state can be seen only from inside the hook.
TEST_F(LogviewTest, ShowJournalClosesTheJournalShowsEveryLineAndAppendsAfterwards)
{
    app.dlg.m_settings.m_bWriteLog = 1;
    app.dlg.m_settings.m_strLogFile = path;
    ASSERT_TRUE(app.dlg.OpenJournal(platform::JournalMode::Fresh));
    app.dlg.WriteLog("first", false);  // still in the stream's buffer
    bool journalOpenWhileShown = true;
    // Takes the place of the fixture's hook, to read the journal's state while the viewer is up.
    app.toolkit.onModal = [&](ui::Dialog& dialog) {
        journalOpenWhileShown = app.dlg.IsJournalOpen();
        dialog.Attach(viewer);
        dialog.OnInitDialog();
        dialog.Detach();
    };
    app.dlg.ShowJournal();
    EXPECT_EQ(app.toolkit.modalTemplates, std::vector<int>{139});
    EXPECT_EQ(app.toolkit.modalOwners, std::vector<const ui::WindowHost*>{nullptr});
    EXPECT_FALSE(journalOpenWhileShown);
    EXPECT_EQ(Rows(), std::vector<std::string>{"first"});
    ASSERT_TRUE(app.dlg.IsJournalOpen());
    app.dlg.WriteLog("second", false);
    app.dlg.CloseJournal();
    // A reopening that emptied the file would leave only "second".
    EXPECT_EQ(ReadFileBytes(path), "first\r\nsecond\r\n");
}

// The order shows in the result: the viewer runs first and finds no file, then the reopening for
// appending creates it.
TEST_F(LogviewTest, AMissingFileIsReportedAndShowJournalThenReopensItForAppending)
{
    app.dlg.m_settings.m_bWriteLog = 1;
    app.dlg.m_settings.m_strLogFile = path;
    ASSERT_FALSE(FileExists(path));
    app.dlg.ShowJournal();
    EXPECT_EQ(viewer.messageBoxes.size(), 1u);
    // The error belongs to the viewer's window; the main window adds none, since the reopening
    // succeeds.
    EXPECT_TRUE(app.window.messageBoxes.empty());
    ASSERT_TRUE(app.dlg.IsJournalOpen());
    EXPECT_TRUE(FileExists(path));
    app.dlg.WriteLog("after", false);
    app.dlg.CloseJournal();
    EXPECT_EQ(ReadFileBytes(path), "after\r\n");
}

TEST_F(LogviewTest, ShowJournalLeavesTheJournalClosedWhenLoggingIsOffOrHasNoPath)
{
    const struct {
        int writeLog;
        const char* logFile;
    } cases[] = {{0, "x.log"}, {1, ""}};
    for (const auto& c : cases) {
        app.dlg.m_settings.m_bWriteLog = c.writeLog;
        // An empty name has to stay an empty path: dir.File("") would give the folder's path with
        // a slash, which is not empty.
        app.dlg.m_settings.m_strLogFile = c.logFile[0] ? dir.File(c.logFile) : "";
        app.dlg.ShowJournal();
        EXPECT_FALSE(app.dlg.IsJournalOpen());
        // The viewer still runs and has its own window for messages; leaving the journal closed is
        // no failure to report in the main one.
        EXPECT_TRUE(app.window.messageBoxes.empty());
    }
}
