// The main window's journal points: what it shows when an open fails.
#include <gtest/gtest.h>

#include "fakes/TempDir.h"
#include "fakes/TestMainDlg.h"

using platform::JournalMode;

TEST(MainDlgJournal, AFailedOpenShowsOneMessageNamingTheFileAndTheCause)
{
    TempDir dir;
    TestMainDlg app;
    // The folder is never made inside the TempDir, so the open itself must fail; a plain missing
    // file could simply be created.
    app.dlg.m_settings.m_strLogFile = dir.File("no-such-folder/quillbox.log");
    EXPECT_FALSE(app.dlg.OpenJournal(JournalMode::Fresh));
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    ASSERT_EQ(app.window.messageBoxes.size(), 1u);
    const auto& box = app.window.messageBoxes[0];
    EXPECT_NE(box.text.find(app.dlg.m_settings.m_strLogFile), std::string::npos) << box.text;
    EXPECT_EQ(box.caption, "Quillbox");
    EXPECT_EQ(box.type, ui::MSGBOX_OK | ui::MSGBOX_ICONWARNING);
#ifndef _WIN32
    // The cause and its number come from the system, so the exact sentence is compared off Windows
    // only; the checks above hold on both.
    EXPECT_EQ(box.text, "Не удалось открыть файл журнала \"" + app.dlg.m_settings.m_strLogFile +
                            "\": файл или папка не найдены (ошибка 2).");
#endif
    app.dlg.WriteLog("lost", true);  // silent while closed
    EXPECT_EQ(app.window.messageBoxes.size(), 1u);
}

TEST(MainDlgJournal, AnEmptyPathFailsWithTheMessage)
{
    TestMainDlg app;
    app.dlg.m_settings.m_strLogFile = "";
    // The other open mode fails the same way: false comes back and one box is shown, with the
    // empty path still standing between its quotes.
    EXPECT_FALSE(app.dlg.OpenJournal(JournalMode::Exclusive));
    ASSERT_EQ(app.window.messageBoxes.size(), 1u);
    EXPECT_NE(app.window.messageBoxes[0].text.find("\"\""), std::string::npos) << "names the (empty) file";
}

TEST(MainDlgJournal, AFailedOpenBeforeAttachShowsNothingAndDoesNotCrash)
{
    TestMainDlg app;
    // Detach takes the window from the dialog, so a failed open has nowhere to show its box and
    // the false result is the only sign.
    app.dlg.Detach();
    app.dlg.m_settings.m_strLogFile = "";
    EXPECT_FALSE(app.dlg.OpenJournal(JournalMode::Fresh));
    EXPECT_TRUE(app.window.messageBoxes.empty());
}
