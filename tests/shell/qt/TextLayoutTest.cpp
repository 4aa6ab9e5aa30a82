// Every text shows whole, in each of the program's languages: the About window, the tray
// menu, the journal viewer, every page of the settings sheet with its buttons, and the
// mailbox dialog, as the Qt backend lays them out (a control whose text is wider than its
// template gave it has grown within its window), and the texts the pages set once they
// show. A control's size hint is what its text needs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTreeView>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/TempDir.h"
#include "journal/LogviewDlg.h"
#include "settings/MailboxDlg.h"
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

// The sheet's pages, by index.
const int kPages[] = {0, 1, 2, 3};

// Gives a control's text for the messages of Misfits; the measuring does not use it. The casts are
// tried in turn, and a control of another kind gives an empty string, so its misfit is reported as
// ''.
std::string TextOf(const QWidget* control)
{
    if (const auto* item = dynamic_cast<const shell_qt::StaticItem*>(control))
        return item->Text().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text().toStdString();
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        // A combo box has no single text, so its items are joined with a bar: items A and B read
        // "A|B".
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
    // Direct children only: a combo box or a list has widgets of its own inside, whose geometry is
    // relative to that control and not to the client area. Hidden children are found too and are
    // held to the same rule.
    for (const QWidget* control : client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int needed = shell_qt::TextWidthNeeded(control);
        const QRect at = control->geometry();
        // QRect::right() is left + width - 1, the last pixel column the control covers. In a
        // client area 100 px wide, a control at 90 with width 10 ends at 99 and passes; with width
        // 11 it ends at 100 and is reported.
        if (needed > at.width() || at.right() >= client->width())
            misfits.push_back("'" + TextOf(control) + "' needs " + std::to_string(needed) + " px, has " +
                              std::to_string(at.width()) + " at " + std::to_string(at.left()) + " of " +
                              std::to_string(client->width()));
    }
    return misfits;
}

// The list headings that do not show whole in their columns; the last column takes the
// rest of the list's width.
std::vector<std::string> HeadingMisfits(const QWidget* client)
{
    std::vector<std::string> misfits;
    // Here the search goes down the whole tree, so a list nested deeper is found as well. A page
    // without a list gives no misfits.
    for (const QTreeView* list : client->findChildren<QTreeView*>()) {
        const QHeaderView* header = list->header();
        for (int i = 0; i < header->count(); ++i) {
            const QString text = list->model()->headerData(i, Qt::Horizontal).toString();
            const int needed = header->sectionSizeHint(i);
            if (needed > header->sectionSize(i))
                misfits.push_back("'" + text.toStdString() + "' needs " + std::to_string(needed) + " px, has " +
                                  std::to_string(header->sectionSize(i)));
        }
    }
    return misfits;
}

// The sheet's buttons that do not show their text whole.
std::vector<std::string> ButtonMisfits(const QtSheetWindow& sheet)
{
    std::vector<std::string> misfits;
    for (const int id : {ui::ID_OK, ui::ID_CANCEL}) {
        const QPushButton* button = sheet.Button(id);
        // Misfits sees only the client area it is given, a page's or a dialog's, so the sheet's
        // own two buttons are measured here against their size hints.
        if (button->sizeHint().width() > button->width())
            misfits.push_back("'" + button->text().toStdString() + "' needs " +
                              std::to_string(button->sizeHint().width()) + " px, has " +
                              std::to_string(button->width()));
    }
    return misfits;
}

class QtTextLayout : public ::testing::TestWithParam<Language> {
protected:
    QtTextLayout()
    {
        SetProgramLanguage(GetParam());
        toolkit.trayShowsIcons = [] { return true; };  // the tray menu is the tray's
        profile.values[{"Setting", "writelog"}] = std::uint32_t{1};
        profile.values[{"Setting", "log-file"}] = journal;
        profile.values[{"Setting", "server"}] = std::string("pop.example.org");
        profile.values[{"Setting", "user"}] = std::string("ivan");
        profile.values[{"Setting", "pass"}] = std::string("secret");
        // STARTTLS: the warning of a password in plain text shows only once the user
        // chooses no encryption.
        profile.values[{"Setting", "securityPOP"}] = std::uint32_t{1};
        profile.values[{"Mailbox2", "name"}] = std::string("box");
        profile.values[{"Mailbox2", "server"}] = std::string("pop.example.net");
        profile.values[{"Mailbox2", "user"}] = std::string("ivan");
        profile.values[{"Mailbox2", "checked"}] = std::uint32_t{1};
    }
    ~QtTextLayout() override { SetProgramLanguage(Language::Russian); }

    // Runs the main window (the About window); check runs once it is ready.
    void RunMain(const std::function<void(QtWindow&, CMainDlg&)>& check)
    {
        CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true});
        bool first = true;
        // The hook refers to locals of this call, which live until DoModal returns. It stays in
        // toolkit after that, so set a new hook before opening another window through the same
        // toolkit.
        toolkit.onWindowReady = [&](QtWindow& window) {
            if (!first)
                return;  // a window the check opens is the check's
            // Cleared before the check runs, because a window that the check opens calls this hook
            // again from within it.
            first = false;
            check(window, dlg);
            // A check may end the window itself. Otherwise, also when a failed ASSERT left the
            // check early, the window is ended here so that DoModal returns.
            if (!window.Ended())
                window.EndDialog(0);
        };
        toolkit.DoModal(dlg, nullptr);
    }

    TempDir dir;
    // Built from dir, so it must stay declared below it: members are initialised in the order of
    // their declaration.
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
        // GetItemText is compared with Text directly, while a text read from a Qt widget is UTF-8
        // and needs Cp1251ToUtf8 on the expected side.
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
            Text(TXT_TRAY_SETTINGS), Text(TXT_TRAY_CHECK),
            Text(TXT_TRAY_JOURNAL), Text(TXT_TRAY_ABOUT), Text(TXT_TRAY_EXIT)};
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
        EXPECT_EQ(window.Widget()->windowTitle().toStdString(), Text(TXT_LOGVIEW_CAPTION));
        EXPECT_EQ(Misfits(window.Client()), std::vector<std::string>{});
        window.EndDialog(ui::ID_OK);
    };
    toolkit.DoModal(viewer, nullptr);
    EXPECT_TRUE(shown);
}

TEST_P(QtTextLayout, EveryPageOfTheSheetAndItsButtonsShowEveryTextWhole)
{
    RunMain([&](QtWindow&, CMainDlg& dlg) {
        bool shown = false;
        toolkit.onSheetReady = [&](QtSheetWindow& sheet) {
            shown = true;
            EXPECT_EQ(sheet.Button(ui::ID_OK)->text().toStdString(), Text(TXT_SHEET_SAVE));
            EXPECT_EQ(sheet.Button(ui::ID_CANCEL)->text().toStdString(), Text(TXT_SHEET_CANCEL));
            EXPECT_EQ(ButtonMisfits(sheet), std::vector<std::string>{});
            for (const int index : kPages) {
                SCOPED_TRACE(index);
                ASSERT_TRUE(sheet.SetActivePage(index));
                QtWindow* page = sheet.Page(index);
                ASSERT_NE(page, nullptr);
                EXPECT_EQ(Misfits(page->Client()), std::vector<std::string>{});
                EXPECT_EQ(HeadingMisfits(page->Client()), std::vector<std::string>{});
            }
            // The warning beside the encryption choice, once the user chooses none.
            ASSERT_TRUE(sheet.SetActivePage(0));
            QtWindow* page = sheet.Page(0);
            auto* choice = qobject_cast<QComboBox*>(page->Item(IDC_POP_SECURITY));
            ASSERT_NE(choice, nullptr);
            EXPECT_EQ(page->GetItemText(IDC_POP_PLAIN_WARNING), "");
            choice->setCurrentIndex(0);
            emit choice->activated(0);
            EXPECT_EQ(page->GetItemText(IDC_POP_PLAIN_WARNING), Text(TXT_CONNCFG_PLAIN_PASSWORD));
            EXPECT_EQ(Misfits(page->Client()), std::vector<std::string>{});
            sheet.PressCancel();
        };
        dlg.ShowSettings();
        EXPECT_TRUE(shown);
    });
}

TEST_P(QtTextLayout, TheMailboxDialogShowsEveryTextWhole)
{
    MailboxSettings box;
    box.m_strServer = "pop.example.net";  // no encryption: the warning shows
    box.m_nPortPOP = 110;
    box.m_nTimeout = 60000;
    CMailboxDlg dialog(box);
    bool shown = false;
    toolkit.onWindowReady = [&](QtWindow& window) {
        shown = true;
        EXPECT_EQ(window.Widget()->windowTitle().toStdString(), Text(TXT_MAILBOX_CAPTION));
        EXPECT_EQ(window.GetItemText(IDC_POP_PLAIN_WARNING), Text(TXT_CONNCFG_PLAIN_PASSWORD));
        EXPECT_EQ(Misfits(window.Client()), std::vector<std::string>{});
        window.EndDialog(ui::ID_CANCEL);
    };
    toolkit.DoModal(dialog, nullptr);
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Languages, QtTextLayout, ::testing::Values(Language::Russian, Language::English),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             // The name becomes part of the test's name and must be unique. Each
                             // value other than Russian is called English, so a third language
                             // needs a name of its own here.
                             return info.param == Language::Russian ? std::string("Russian") : std::string("English");
                         });

}  // namespace
