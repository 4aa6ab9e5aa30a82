// The page "Ящики" on the Qt backend, in the sheet the tray menu's "Настройки" opens: its
// list and buttons, the mailbox dialog over the sheet (added, changed by a double click,
// refused values), a mailbox removed, and what Save writes to the profile.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "settings/MailboxDlg.h"
#include "settings/MailboxesPage.h"
#include "shell/qt/QtSheetWindow.h"
#include "shell/qt/QtTestSupport.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"
#include "ui/DataExchange.h"

namespace {

using shell_qt::QtSheetWindow;
using shell_qt::QtWindow;

// Tab indexes count from 0 in Qt, so this is the fourth tab. The same number picks the tab and
// looks up the page's controls, so it must change if the order of the sheet's pages does.
constexpr int kPage = 3;

// Holds the fakes behind the main dialog and drives it through the toolkit's ready callbacks. A
// test first queues one function in dialogs for each mailbox dialog it will open, then calls
// RunSheet with the steps to take on the page. The fakes outlive the main dialog, so what Save
// wrote can be read from the profile after RunSheet returns.
class QtMailboxesPage : public ::testing::Test {
protected:
    QtMailboxesPage()
    {
        // Three mailboxes are stored, but the page lists only those with a section of their own,
        // so its list starts with two rows. "Работа" has no "checked" value and still shows "да";
        // "Дом" has 0 and shows "нет".
        Set("Setting", "server", std::string("pop.example.org"));
        Set("Setting", "writelog", std::uint32_t{0});
        Set("Mailbox2", "name", "Работа");
        Set("Mailbox2", "server", std::string("pop.work.example"));
        Set("Mailbox2", "user", std::string("ivan.w"));
        // The password is stored in its protected form, made by the same protector that the main
        // dialog is given, so the mailbox dialog can show "work-secret" again.
        Set("Mailbox2", "pass", *secrets.Protect("work-secret"));
        Set("Mailbox3", "name", "Дом");
        Set("Mailbox3", "server", std::string("pop.home.example"));
        Set("Mailbox3", "checked", std::uint32_t{0});
    }
    void Set(const std::string& section, const std::string& key, FakeProfile::Value value)
    {
        profile.values[{section, key}] = std::move(value);
    }
    std::optional<FakeProfile::Value> Get(const std::string& section, const std::string& key) const
    {
        // A lookup with find tells a key that was not written from one with another value: a
        // missing key gives nullopt, which equals no Value.
        const auto found = profile.values.find({section, key});
        return found == profile.values.end() ? std::nullopt : std::optional<FakeProfile::Value>(found->second);
    }

    // Opens the sheet as the menu command does, on its page "Ящики"; check runs once it
    // shows, and each mailbox dialog it opens is played by the next of dialogs.
    void RunSheet(const std::function<void(QtSheetWindow&)>& check)
    {
        MainDlgServices services{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true};
        CMainDlg dlg(services);
        // Both callbacks hold references to dlg and check, so they may run only during the DoModal
        // call below.
        toolkit.onSheetReady = [&](QtSheetWindow& sheet) {
            sheet.Tabs()->setCurrentIndex(kPage);
            check(sheet);
            // A failed ASSERT inside check leaves only check, so control still comes back here and
            // the sheet is closed. After a step that pressed OK or Cancel, Ended() is already true
            // and the result stays as it was.
            if (!sheet.Ended())
                sheet.PressCancel();
        };
        toolkit.onWindowReady = [&](QtWindow& window) {
            // The callback runs for the main window and for each mailbox dialog, so the dialog
            // object tells them apart. The main window opens the sheet from here and ends itself
            // once ShowSettings returns; the mailbox dialogs come through this callback while that
            // call is still running.
            if (&window.DialogObject() == &dlg) {
                dlg.ShowSettings();
                window.EndDialog(0);
                return;
            }
            ASSERT_FALSE(dialogs.empty()) << "a dialog no test step expected";
            // The function is copied and taken off the queue before it runs, so the queue already
            // stands at the next dialog while this one is played.
            const auto play = dialogs.front();
            dialogs.pop_front();
            play(window);
        };
        toolkit.DoModal(dlg, nullptr);
        // The settings are copied while dlg still exists. Index 0, the mailbox that the page does
        // not list, is left out: a Count() of 3 gives two entries, and boxes[0] is the first
        // mailbox with its own section.
        boxes.clear();
        for (std::size_t i = 1; i < dlg.Monitor().Count(); ++i)
            boxes.push_back(dlg.Monitor()[i].Settings());
    }

    static QTreeWidget* List(QtSheetWindow& sheet) { return Item<QTreeWidget>(sheet, kPage, IDC_MAILBOX_LIST); }
    // Finds buttons on the page only; OK and Cancel belong to the sheet and are reached through
    // sheet.Button.
    static QPushButton* Button(QtSheetWindow& sheet, int id) { return Item<QPushButton>(sheet, kPage, id); }
    static std::string Row(QTreeWidget* list, int row)
    {
        // An empty cell keeps its separators, so a mailbox without a user reads "Дом |
        // pop.home.example |  | нет", with two spaces between the bars.
        std::string joined;
        for (int column = 0; column < list->columnCount(); ++column)
            joined += (column == 0 ? "" : " | ") + list->topLevelItem(row)->text(column).toStdString();
        return joined;
    }
    static QLineEdit* Edit(QtWindow& window, int id) { return dynamic_cast<QLineEdit*>(window.Item(id)); }
    // A left double click on row of the list, as the mouse gives it.
    static void DoubleClick(QTreeWidget* list, int row)
    {
        // visualItemRect is in viewport coordinates, and the viewport is the widget that gets an
        // item view's mouse events, so the point needs no conversion before it is sent there.
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        QWidget* viewport = list->viewport();
        // Qt delivers the second press of a double click as MouseButtonDblClick in place of a
        // second MouseButtonPress, hence four events.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            // The button that caused the event is the left one each time, but the set of buttons
            // held down no longer contains it on a release.
            QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }

    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    shell_qt::QtToolkit toolkit{"quillbox"};
    std::deque<std::function<void(QtWindow&)>> dialogs;
    std::vector<MailboxSettings> boxes;  // the main window's after the sheet
};

}  // namespace

TEST_F(QtMailboxesPage, AddChangeAndRemoveThroughTheDialogAndSaveWritesTheSections)
{
    MessageBoxAnswerer messages;
    // Set by the first step on the sheet. The queued functions capture the variable by reference,
    // so they see the sheet although they are written before it exists.
    QtSheetWindow* shown = nullptr;
    // Добавить: the dialog over the sheet, the defaults of a new mailbox, a refused
    // interval, then the fields typed.
    dialogs.push_back([&](QtWindow& window) {
        EXPECT_EQ(window.Widget()->windowTitle().toStdString(), "Почтовый ящик");
        EXPECT_EQ(window.Widget()->parentWidget(), shown->Widget());
        EXPECT_EQ(window.Widget()->windowModality(), Qt::WindowModal);
        EXPECT_EQ(window.Widget()->focusWidget(), Edit(window, IDC_MAILBOX_NAME));
        EXPECT_EQ(Edit(window, IDC_POP_PORT)->text(), "110");
        EXPECT_EQ(Edit(window, IDC_INTERVAL)->text(), "60");
        EXPECT_EQ(Edit(window, IDC_POP_PASS)->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dynamic_cast<QCheckBox*>(window.Item(IDC_MAILBOX_CHECKED))->isChecked());
        EXPECT_TRUE(dynamic_cast<QCheckBox*>(window.Item(IDC_MAILBOX_FORWARDED))->isChecked());
        Edit(window, IDC_MAILBOX_NAME)->setText(QString::fromUtf8("Почта"));
        Edit(window, IDC_POP_SERVER)->setText("pop.new.example");
        Edit(window, IDC_POP_USER)->setText("new");
        Edit(window, IDC_POP_PASS)->setText("new-secret");
        auto* security = dynamic_cast<QComboBox*>(window.Item(IDC_POP_SECURITY));
        // End picks the last entry as a user would, which also sends the combo box's activated
        // signal; setCurrentIndex would not send it. The port then follows the choice, from 110 to
        // 995.
        PressKey(security, Qt::Key_End);  // SSL/TLS
        EXPECT_EQ(Edit(window, IDC_POP_PORT)->text(), "995");
        Edit(window, IDC_INTERVAL)->setText("0");
        dynamic_cast<QPushButton*>(window.Item(ui::ID_OK))->click();
        // Comparing the whole list also shows that no other message came before this one.
        EXPECT_EQ(messages.texts, std::vector<std::string>{ui::IntegerRangeMessage(1, MAX_INTERVAL_SECONDS)});
        EXPECT_FALSE(window.Ended());
        EXPECT_EQ(window.Widget()->focusWidget(), Edit(window, IDC_INTERVAL));
        Edit(window, IDC_INTERVAL)->setText("90");
        PressKey(Edit(window, IDC_INTERVAL), Qt::Key_Return);  // Enter is OK
        EXPECT_TRUE(window.Ended());
    });
    // A double click on "Дом": its fields, changed and taken.
    dialogs.push_back([](QtWindow& window) {
        EXPECT_EQ(Edit(window, IDC_MAILBOX_NAME)->text().toStdString(), "Дом");
        EXPECT_FALSE(dynamic_cast<QCheckBox*>(window.Item(IDC_MAILBOX_CHECKED))->isChecked());
        Edit(window, IDC_POP_USER)->setText("ivan.h");
        // The box starts unticked, so one click ticks it; the row then reads "да" and Save stores
        // 1.
        dynamic_cast<QCheckBox*>(window.Item(IDC_MAILBOX_CHECKED))->click();
        dynamic_cast<QPushButton*>(window.Item(ui::ID_OK))->click();
    });
    // Изменить on "Работа", then Отмена: nothing taken.
    dialogs.push_back([](QtWindow& window) {
        EXPECT_EQ(Edit(window, IDC_POP_PASS)->text(), "work-secret");
        Edit(window, IDC_POP_SERVER)->setText("cancelled.example");
        dynamic_cast<QPushButton*>(window.Item(ui::ID_CANCEL))->click();
    });

    RunSheet([&](QtSheetWindow& sheet) {
        shown = &sheet;
        ASSERT_EQ(sheet.GetActiveIndex(), kPage);
        QTreeWidget* list = List(sheet);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->columnCount(), 4);
        EXPECT_FALSE(list->isHeaderHidden());
        EXPECT_EQ(list->headerItem()->text(1).toStdString(), "Сервер");
        // The columns fill the list: the last one takes the rest of its width.
        int columns = 0;
        for (int column = 0; column < list->columnCount(); ++column)
            columns += list->columnWidth(column);
        EXPECT_EQ(columns, list->viewport()->width());
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(Row(list, 0), "Работа | pop.work.example | ivan.w | да");
        EXPECT_EQ(Row(list, 1), "Дом | pop.home.example |  | нет");
        EXPECT_EQ(Button(sheet, IDC_MAILBOX_ADD)->text().toStdString(), "Добавить…");
        EXPECT_TRUE(Button(sheet, IDC_MAILBOX_ADD)->isEnabled());
        EXPECT_FALSE(Button(sheet, IDC_MAILBOX_CHANGE)->isEnabled());
        EXPECT_FALSE(Button(sheet, IDC_MAILBOX_REMOVE)->isEnabled());

        // click() returns only after the queued function has played the dialog and the dialog has
        // closed, so the new row can be checked on the next line.
        Button(sheet, IDC_MAILBOX_ADD)->click();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(Row(list, 2), "Почта | pop.new.example | new | да");
        EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(2)});
        EXPECT_TRUE(Button(sheet, IDC_MAILBOX_CHANGE)->isEnabled());

        DoubleClick(list, 1);
        EXPECT_EQ(Row(list, 1), "Дом | pop.home.example | ivan.h | да");

        list->setCurrentItem(list->topLevelItem(0));  // as a click on the row selects it
        Button(sheet, IDC_MAILBOX_CHANGE)->click();
        EXPECT_EQ(Row(list, 0), "Работа | pop.work.example | ivan.w | да");
        // Removing asks nothing and opens no dialog. "Дом" moves up from row 1 to row 0, and the
        // selection is not passed on to it.
        Button(sheet, IDC_MAILBOX_REMOVE)->click();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(Row(list, 0), "Дом | pop.home.example | ivan.h | да");
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_FALSE(Button(sheet, IDC_MAILBOX_REMOVE)->isEnabled());
        // The button just pressed is now disabled and cannot keep the keyboard focus, so the list
        // has it.
        EXPECT_EQ(sheet.Widget()->focusWidget(), list);
        // An empty queue proves that all three dialogs opened; one that never came up would
        // otherwise go unnoticed.
        EXPECT_TRUE(dialogs.empty());
        sheet.Button(ui::ID_OK)->click();
        EXPECT_EQ(sheet.Result(), ui::ID_OK);
    });
    EXPECT_EQ(messages.texts.size(), 1u);
    // "Работа" removed and its section reused by the new mailbox; "Дом" changed.
    EXPECT_EQ(Get("Mailbox2", "server"), FakeProfile::Value(std::string("pop.new.example")));
    EXPECT_EQ(Get("Mailbox2", "name"), FakeProfile::Value("Почта"));
    // The dialog takes seconds and the profile holds milliseconds: 90 * 1000 = 90000.
    EXPECT_EQ(Get("Mailbox2", "timeout"), FakeProfile::Value(std::uint32_t{90000}));
    EXPECT_EQ(Get("Mailbox2", "portPOP"), FakeProfile::Value(std::uint32_t{995}));
    EXPECT_EQ(Get("Mailbox2", "securityPOP"), FakeProfile::Value(std::uint32_t{2}));
    // This comparison needs a protector that gives the same result each time for the same text.
    EXPECT_EQ(Get("Mailbox2", "pass"), FakeProfile::Value(*secrets.Protect("new-secret")));
    EXPECT_EQ(Get("Mailbox3", "user"), FakeProfile::Value(std::string("ivan.h")));
    EXPECT_EQ(Get("Mailbox3", "checked"), FakeProfile::Value(std::uint32_t{1}));
    ASSERT_EQ(boxes.size(), 2u);
    // The order is that of the list, not of the section numbers: "Дом" stayed and the new mailbox
    // was added after it, though it took the lower number.
    EXPECT_EQ(boxes[0].m_strSection, "Mailbox3");
    EXPECT_EQ(boxes[1].m_strSection, "Mailbox2");
}

TEST_F(QtMailboxesPage, TheSheetsCancelLeavesTheProfileAlone)
{
    const auto stored = profile.values;
    dialogs.push_back([](QtWindow& window) {
        Edit(window, IDC_POP_SERVER)->setText("pop.new.example");
        dynamic_cast<QPushButton*>(window.Item(ui::ID_OK))->click();
    });
    RunSheet([](QtSheetWindow& sheet) {
        Button(sheet, IDC_MAILBOX_ADD)->click();
        List(sheet)->setCurrentItem(List(sheet)->topLevelItem(0));
        Button(sheet, IDC_MAILBOX_REMOVE)->click();
        // Two stored mailboxes, one added and one removed: 2 + 1 - 1 = 2. The page has really
        // changed before Cancel is pressed.
        EXPECT_EQ(List(sheet)->topLevelItemCount(), 2);
        sheet.Button(ui::ID_CANCEL)->click();
        EXPECT_EQ(sheet.Result(), ui::ID_CANCEL);
    });
    EXPECT_EQ(profile.values, stored);
    // The comparison above would miss a write that stored the value already there; the record of
    // written keys shows that too.
    EXPECT_TRUE(profile.writtenKeys.empty());
    ASSERT_EQ(boxes.size(), 2u);
    // The main window still has "Работа" first, although its row was removed from the page: the
    // page's changes stay its own until the sheet is accepted.
    EXPECT_EQ(boxes[0].m_strServer, "pop.work.example");
}
