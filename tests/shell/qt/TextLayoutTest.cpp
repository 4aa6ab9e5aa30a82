// Every text shows whole, in each of the program's languages: the About window, the tray
// menu, the journal viewer and the translated pages of the settings sheet, as the Qt
// backend lays them out (a control whose text is wider than its template gave it has
// grown within its window). A control's size hint is what its text needs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTabBar>
#include <QComboBox>
#include <QSystemTrayIcon>

#include "app/MainDlg.h"
#include "base/Cp1251.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/TempDir.h"
#include "journal/LogviewDlg.h"
#include "shell/qt/DialogBuilder.h"
#include "shell/qt/DialogWidgets.h"
#include "shell/qt/QtSheetWindow.h"
#include "shell/qt/QtTestSupport.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"
#include "text/Texts.h"

namespace {

using shell_qt::QtSheetWindow;
using shell_qt::QtWindow;

// The sheet's pages whose texts come from the table of texts, by index.
const int kTranslatedPages[] = {2};

std::string TextOf(const QWidget* control)
{
    if (const auto* item = dynamic_cast<const shell_qt::StaticItem*>(control))
        return item->Text().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text().toStdString();
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        std::string items;
        for (int i = 0; i < combo->count(); ++i)
            items += (i > 0 ? "|" : "") + combo->itemText(i).toStdString();
        return items;
    }
    return std::string();
}

// The controls of a window's client area that do not show their text whole, or that
// reach past its right edge, one line each.
std::vector<std::string> Misfits(const QWidget* client)
{
    std::vector<std::string> misfits;
    for (const QWidget* control : client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int needed = shell_qt::TextWidthNeeded(control);
        const QRect at = control->geometry();
        if (needed > at.width() || at.right() >= client->width())
            misfits.push_back("'" + TextOf(control) + "' needs " + std::to_string(needed) + " px, has " +
                              std::to_string(at.width()) + " at " + std::to_string(at.left()) + " of " +
                              std::to_string(client->width()));
    }
    return misfits;
}

class QtTextLayout : public ::testing::TestWithParam<Language> {
protected:
    QtTextLayout()
    {
        SetProgramLanguage(GetParam());
        profile.values[{"Setting", "writelog"}] = std::uint32_t{1};
        profile.values[{"Setting", "log-file"}] = journal;
        profile.values[{"Setting", "server"}] = std::string("pop.example.org");
        profile.values[{"Setting", "user"}] = std::string("ivan");
        profile.values[{"Setting", "pass"}] = std::string("secret");
    }
    ~QtTextLayout() override { SetProgramLanguage(Language::Russian); }

    // Runs the main window (the About window); check runs once it is ready.
    void RunMain(const std::function<void(QtWindow&, CMainDlg&)>& check)
    {
        CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true});
        bool first = true;
        toolkit.onWindowReady = [&](QtWindow& window) {
            if (!first)
                return;  // a window the check opens is the check's
            first = false;
            check(window, dlg);
            if (!window.Ended())
                window.EndDialog(0);
        };
        toolkit.DoModal(dlg, nullptr);
    }

    TempDir dir;
    std::string journal = dir.File("quillbox.log");
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    shell_qt::QtToolkit toolkit{"quillbox"};
};

TEST_P(QtTextLayout, TheAboutWindowShowsEveryTextWhole)
{
    RunMain([](QtWindow& window, CMainDlg&) {
        EXPECT_EQ(Misfits(window.Client()), std::vector<std::string>{});
        EXPECT_EQ(window.GetItemText(IDC_CLOSE), Text(TXT_ABOUT_CLOSE));
    });
}

TEST_P(QtTextLayout, TheTrayMenuShowsEveryItemWhole)
{
    RunMain([](QtWindow& window, CMainDlg&) {
        QSystemTrayIcon* icon = window.TrayIcon(ID_TRAYICON);
        ASSERT_NE(icon, nullptr);
        std::vector<std::string> texts;
        bool checked = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&]() {
            QMenu* menu = OpenMenu();
            if (menu == nullptr)
                return;
            poll.stop();
            EXPECT_GE(menu->width(), menu->sizeHint().width());
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                texts.push_back(action->text().toStdString());
                EXPECT_LE(menu->fontMetrics().horizontalAdvance(action->text()), menu->actionGeometry(action).width())
                    << action->text().toStdString();
            }
            checked = true;
            menu->close();
        });
        poll.start();
        emit icon->activated(QSystemTrayIcon::Context);
        ASSERT_TRUE(RunEventsUntil([&checked]() { return checked; })) << "no menu opened";
        const std::vector<std::string> expected = {
            Cp1251ToUtf8(Text(TXT_TRAY_SETTINGS)), Cp1251ToUtf8(Text(TXT_TRAY_CHECK)),
            Cp1251ToUtf8(Text(TXT_TRAY_JOURNAL)), Cp1251ToUtf8(Text(TXT_TRAY_ABOUT)), Cp1251ToUtf8(Text(TXT_TRAY_EXIT))};
        EXPECT_EQ(texts, expected);
    });
}

TEST_P(QtTextLayout, TheJournalViewerShowsEveryTextWhole)
{
    WriteFileBytes(journal, "01.02.2026 10:00:00 a line\r\n");
    CLogviewDlg viewer(profile, platform::SystemFiles(), nullptr);
    bool shown = false;
    toolkit.onWindowReady = [&](QtWindow& window) {
        shown = true;
        EXPECT_EQ(window.Widget()->windowTitle().toStdString(), Cp1251ToUtf8(Text(TXT_LOGVIEW_CAPTION)));
        EXPECT_EQ(Misfits(window.Client()), std::vector<std::string>{});
        window.EndDialog(ui::ID_OK);
    };
    toolkit.DoModal(viewer, nullptr);
    EXPECT_TRUE(shown);
}

TEST_P(QtTextLayout, TheTranslatedPagesOfTheSheetShowEveryTextWhole)
{
    RunMain([&](QtWindow&, CMainDlg& dlg) {
        bool shown = false;
        toolkit.onSheetReady = [&](QtSheetWindow& sheet) {
            shown = true;
            for (const int index : kTranslatedPages) {
                SCOPED_TRACE(index);
                ASSERT_TRUE(sheet.SetActivePage(index));
                QtWindow* page = sheet.Page(index);
                ASSERT_NE(page, nullptr);
                EXPECT_EQ(Misfits(page->Client()), std::vector<std::string>{});
            }
            sheet.PressCancel();
        };
        dlg.ShowSettings();
        EXPECT_TRUE(shown);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, QtTextLayout, ::testing::Values(Language::Russian, Language::English),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return info.param == Language::Russian ? std::string("Russian") : std::string("English");
                         });

}  // namespace
