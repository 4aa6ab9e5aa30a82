// The settings sheet on the Qt backend, opened as the tray menu's "Настройки" opens it:
// its tabs, buttons and pages, Save writing the profile and Cancel writing nothing, a
// refused value keeping its page with the edit focused and selected, the forwarding
// check boxes' enabling, and the browse buttons' file dialog.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <sys/stat.h>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeStartAtLogin.h"
#include "fakes/TempDir.h"
#include "settings/AddoptPage.h"
#include "settings/ConncfgPage.h"
#include "settings/SendcfgPage.h"
#include "shell/qt/QtSheetWindow.h"
#include "shell/qt/QtTestSupport.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"
#include "ui/DataExchange.h"
#include "ui/MulDiv.h"

namespace {

using shell_qt::QtSheetWindow;
using shell_qt::QtWindow;

enum Page { kCheckPage = 0, kForwardPage = 1, kMorePage = 2 };

// Answers the file dialogs that open, one answer each, in order; the filters each showed
// are kept.
class FileDialogAnswerer {
public:
    using Answer = std::function<void(QFileDialog&)>;
    explicit FileDialogAnswerer(std::deque<Answer> answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            // Only a dialog that shows and waits for the user, with no message over it.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || m_answers.empty() ||
                !dialog->findChildren<QMessageBox*>().isEmpty())
                return;
            filters.push_back(dialog->nameFilters().join(";;").toStdString());
            const Answer answer = m_answers.front();
            m_answers.pop_front();
            answer(*dialog);
        });
        m_timer.start();
    }
    static Answer Choose(const std::string& path)
    {
        return [path](QFileDialog& dialog) {
            // As the user types the whole path into the name field and presses Open. What
            // the lists still had selected from before would win over the typed name.
            for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
                if (view->selectionModel() != nullptr)
                    view->clearSelection();
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(path));
            static_cast<QDialog&>(dialog).accept();  // as the Open button does
        };
    }
    static Answer Cancel()
    {
        return [](QFileDialog& dialog) { dialog.reject(); };
    }
    std::vector<std::string> filters;

private:
    std::deque<Answer> m_answers;
    QTimer m_timer;
};

class QtSettingsSheet : public ::testing::Test {
protected:
    QtSettingsSheet()
    {
        Set("writelog", std::uint32_t{0});  // no journal file
        Set("server", "pop.example.org");
        Set("user", "ivan");
        Set("pass", "secret");
        Set("timeout", std::uint32_t{61999});  // shows as 61 s
    }
    void Set(const char* key, FakeProfile::Value value) { profile.values[{"Setting", key}] = std::move(value); }
    FakeProfile::Value Get(const char* key) { return profile.values.at({"Setting", key}); }

    // Opens the sheet as the menu command does, from inside the main window's loop;
    // check runs once the sheet shows. A sheet the check left open is cancelled.
    void RunSheet(const std::function<void(QtSheetWindow&)>& check)
    {
        MainDlgServices services{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true};
        services.startAtLogin = &startAtLogin;
        CMainDlg dlg(services);
        toolkit.onSheetReady = [&](QtSheetWindow& sheet) {
            sheetShown = true;
            check(sheet);
            if (!sheet.Ended())
                sheet.PressCancel();
        };
        toolkit.onWindowReady = [&](QtWindow& window) {
            profile.writtenKeys.clear();  // from here on, only what the sheet makes happen
            dlg.ShowSettings();
            window.EndDialog(0);
        };
        toolkit.DoModal(dlg, nullptr);
    }

    static QLineEdit* Edit(QtSheetWindow& sheet, int page, int id) { return Item<QLineEdit>(sheet, page, id); }
    // As the user picks a tab: the sheet decides whether the page changes.
    static void ChooseTab(QtSheetWindow& sheet, int index) { sheet.Tabs()->setCurrentIndex(index); }

    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    shell_qt::QtToolkit toolkit{"quillbox"};
    FakeStartAtLogin startAtLogin;
    bool sheetShown = false;
};

TEST_F(QtSettingsSheet, ShowsFourTabsTwoButtonsAndTheFirstPageWithTheProfilesValues)
{
    RunSheet([](QtSheetWindow& sheet) {
        EXPECT_EQ(sheet.Widget()->windowTitle().toStdString(), "Настройки");
        EXPECT_TRUE(sheet.Widget()->isVisible());
        ASSERT_EQ(sheet.Tabs()->count(), 4);
        EXPECT_EQ(sheet.Tabs()->tabText(0).toStdString(), "Проверка");
        EXPECT_EQ(sheet.Tabs()->tabText(1).toStdString(), "Пересылка");
        EXPECT_EQ(sheet.Tabs()->tabText(2).toStdString(), "Дополнительно");
        EXPECT_EQ(sheet.Tabs()->tabText(3).toStdString(), "Ящики");
        // OK and Cancel under their new names, and no Apply or Help button.
        EXPECT_EQ(sheet.Button(ui::ID_OK)->text().toStdString(), "Сохранить");
        EXPECT_EQ(sheet.Button(ui::ID_CANCEL)->text().toStdString(), "Отмена");
        EXPECT_EQ(sheet.Widget()->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);

        // The first page shows; the others are made when first chosen.
        EXPECT_EQ(sheet.GetActiveIndex(), kCheckPage);
        EXPECT_EQ(sheet.Tabs()->currentIndex(), kCheckPage);
        EXPECT_EQ(sheet.Page(kForwardPage), nullptr);
        EXPECT_EQ(sheet.Page(kMorePage), nullptr);
        EXPECT_EQ(Edit(sheet, kCheckPage, IDC_POP_SERVER)->text(), "pop.example.org");
        EXPECT_EQ(Edit(sheet, kCheckPage, IDC_POP_USER)->text(), "ivan");
        EXPECT_EQ(Edit(sheet, kCheckPage, IDC_POP_PASS)->text(), "secret");
        EXPECT_EQ(Edit(sheet, kCheckPage, IDC_POP_PASS)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Edit(sheet, kCheckPage, IDC_INTERVAL)->text(), "61");
        EXPECT_EQ(Edit(sheet, kCheckPage, IDC_POP_PORT)->text(), "110");
        EXPECT_EQ(sheet.Widget()->focusWidget(), Edit(sheet, kCheckPage, IDC_POP_SERVER));

        // The page is placed in dialog units of its own font, and the sheet holds it whole.
        QtWindow* page = sheet.Page(kCheckPage);
        const QFontMetrics metrics(page->DialogFont());
        const int baseX = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        const int baseY = metrics.height();
        const ui::DialogTemplate t = CConncfgPage().Template();
        const ui::ControlTemplate& interval = *t.Find(IDC_INTERVAL);
        EXPECT_EQ(page->Item(IDC_INTERVAL)->geometry(),
                  QRect(ui::MulDiv(interval.x, baseX, 4), ui::MulDiv(interval.y, baseY, 8),
                        ui::MulDiv(interval.cx, baseX, 4), ui::MulDiv(interval.cy, baseY, 8)));
        EXPECT_EQ(page->Client()->size(), QSize(ui::MulDiv(t.cx, baseX, 4), ui::MulDiv(t.cy, baseY, 8)));
        EXPECT_TRUE(page->Widget()->isVisible());
        const QRect onSheet(page->Widget()->mapTo(sheet.Widget(), QPoint(0, 0)), page->Widget()->size());
        EXPECT_TRUE(sheet.Widget()->rect().contains(onSheet));
        EXPECT_GT(onSheet.top(), sheet.Tabs()->geometry().top());

        // The other tabs show their pages with the profile's values.
        ChooseTab(sheet, kMorePage);
        EXPECT_EQ(sheet.GetActiveIndex(), kMorePage);
        EXPECT_FALSE(page->Widget()->isVisible());
        EXPECT_TRUE(sheet.Page(kMorePage)->Widget()->isVisible());
        EXPECT_FALSE(Edit(sheet, kMorePage, IDC_LOG_PATH)->isEnabled());  // the journal is off
        EXPECT_FALSE(Item<QCheckBox>(sheet, kMorePage, IDC_LOG_ENABLED)->isChecked());
        EXPECT_EQ(sheet.Page(kForwardPage), nullptr);
    });
    EXPECT_TRUE(sheetShown);
}

TEST_F(QtSettingsSheet, SaveWritesEveryKeyWithTheValuesOfThePagesShown)
{
    Set("portSmtp", std::uint32_t{65535});  // shows as -1
    RunSheet([](QtSheetWindow& sheet) {
        Edit(sheet, kCheckPage, IDC_INTERVAL)->setText("2");
        ChooseTab(sheet, kForwardPage);
        ASSERT_EQ(sheet.GetActiveIndex(), kForwardPage);
        EXPECT_EQ(Edit(sheet, kForwardPage, IDC_SMTP_PORT)->text(), "-1");
        Item<QCheckBox>(sheet, kForwardPage, IDC_AUTO_FORWARD)->click();
        Edit(sheet, kForwardPage, IDC_FORWARD_TO)->setText(QString::fromUtf8("почта@example.org"));
        // Ctrl+Tab from inside an edit goes on to the next page.
        PressKey(Edit(sheet, kForwardPage, IDC_FORWARD_TO), Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(sheet.GetActiveIndex(), kMorePage);
        Edit(sheet, kMorePage, IDC_SOUND_FILE)->setText("/usr/share/sounds/ring.wav");
        sheet.Button(ui::ID_OK)->click();
        EXPECT_TRUE(sheet.Ended());
        EXPECT_EQ(sheet.Result(), ui::ID_OK);
    });
    const std::vector<std::string> seventeen = {
        "server", "user", "pass", "portPOP", "timeout", "serverSmtp", "portSmtp", "forward", "forward address",
        "pager", "pager address", "pagerid", "sound", "command", "shedprog", "writelog", "log-file"};
    ASSERT_GE(profile.writtenKeys.size(), seventeen.size());
    EXPECT_EQ(std::vector<std::string>(profile.writtenKeys.begin(), profile.writtenKeys.begin() + 17), seventeen);
    EXPECT_EQ(Get("timeout"), FakeProfile::Value(std::uint32_t{2000}));
    EXPECT_EQ(Get("forward"), FakeProfile::Value(std::uint32_t{1}));
    EXPECT_EQ(Get("forward address"), FakeProfile::Value("почта@example.org"));
    EXPECT_EQ(Get("sound"), FakeProfile::Value(std::string("/usr/share/sounds/ring.wav")));
    // Unchanged values are written back as they were; the password protected.
    EXPECT_EQ(Get("server"), FakeProfile::Value(std::string("pop.example.org")));
    EXPECT_EQ(Get("portSmtp"), FakeProfile::Value(std::uint32_t{65535}));
    EXPECT_TRUE(secrets.IsProtected(std::get<std::string>(Get("pass"))));
}

TEST_F(QtSettingsSheet, CancelEscTheCloseBoxAndEnterOnCancelWriteNothing)
{
    const struct {
        const char* way;
        std::function<void(QtSheetWindow&)> cancel;
    } ways[] = {
        {"Отмена", [](QtSheetWindow& sheet) { sheet.Button(ui::ID_CANCEL)->click(); }},
        {"Esc in an edit", [](QtSheetWindow& sheet) { PressKey(Edit(sheet, kCheckPage, IDC_INTERVAL), Qt::Key_Escape); }},
        {"close box", [](QtSheetWindow& sheet) { sheet.Widget()->close(); }},
        {"Enter on a focused Отмена",
         [](QtSheetWindow& sheet) {
             sheet.Button(ui::ID_CANCEL)->setFocus();
             PressKey(sheet.Button(ui::ID_CANCEL), Qt::Key_Return);
         }},
    };
    for (const auto& way : ways) {
        RunSheet([&way](QtSheetWindow& sheet) {
            Edit(sheet, kCheckPage, IDC_INTERVAL)->setText("5");
            Edit(sheet, kCheckPage, IDC_POP_SERVER)->setText("elsewhere.example.org");
            way.cancel(sheet);
            EXPECT_TRUE(sheet.Ended());
            EXPECT_EQ(sheet.Result(), ui::ID_CANCEL);
        });
        EXPECT_TRUE(profile.writtenKeys.empty()) << way.way;
        EXPECT_EQ(Get("timeout"), FakeProfile::Value(std::uint32_t{61999})) << way.way;
        EXPECT_EQ(Get("server"), FakeProfile::Value(std::string("pop.example.org"))) << way.way;
    }
}

TEST_F(QtSettingsSheet, ARefusedValueKeepsItsPageWithTheEditFocusedAndSelected)
{
    MessageBoxAnswerer boxes;
    RunSheet([&boxes](QtSheetWindow& sheet) {
        QLineEdit* interval = Edit(sheet, kCheckPage, IDC_INTERVAL);
        QLineEdit* port = Edit(sheet, kCheckPage, IDC_POP_PORT);
        // Leaving the page by its tab.
        interval->setText("0");
        ChooseTab(sheet, kForwardPage);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], ui::IntegerRangeMessage(1, MAX_INTERVAL_SECONDS));
        EXPECT_EQ(sheet.GetActiveIndex(), kCheckPage);
        EXPECT_EQ(sheet.Tabs()->currentIndex(), kCheckPage);
        EXPECT_EQ(sheet.Page(kForwardPage), nullptr);
        EXPECT_EQ(sheet.Widget()->focusWidget(), interval);
        EXPECT_EQ(interval->selectedText(), "0");

        // Saving: the interval passes now, the port does not; nothing is saved.
        interval->setText("30");
        port->setText("65536");
        sheet.Button(ui::ID_OK)->click();
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.texts[1], ui::IntegerRangeMessage(1, 65535));
        EXPECT_FALSE(sheet.Ended());
        EXPECT_TRUE(sheet.Widget()->isVisible());
        EXPECT_EQ(sheet.Widget()->focusWidget(), port);
        EXPECT_EQ(port->selectedText(), "65536");

        // Enter in an edit is Save too; once the port is put right it goes through.
        port->setText("995");
        PressKey(port, Qt::Key_Return);
        EXPECT_TRUE(sheet.Ended());
        EXPECT_EQ(sheet.Result(), ui::ID_OK);
    });
    EXPECT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(Get("timeout"), FakeProfile::Value(std::uint32_t{30000}));
    EXPECT_EQ(Get("portPOP"), FakeProfile::Value(std::uint32_t{995}));
}

TEST_F(QtSettingsSheet, ForwardingCheckBoxesEnableTheirEditsAndMoveTheFocus)
{
    MessageBoxAnswerer boxes;
    RunSheet([&boxes](QtSheetWindow& sheet) {
        ChooseTab(sheet, kForwardPage);
        const auto enabled = [&sheet](int id) { return Edit(sheet, kForwardPage, id)->isEnabled(); };
        const int all[] = {IDC_SMTP_SERVER, IDC_SMTP_PORT, IDC_FORWARD_TO, IDC_PAGER_TO, IDC_PAGER_SUBJECT};
        for (int id : all)
            EXPECT_FALSE(enabled(id)) << id;

        Item<QCheckBox>(sheet, kForwardPage, IDC_AUTO_FORWARD)->click();
        EXPECT_TRUE(enabled(IDC_SMTP_SERVER) && enabled(IDC_SMTP_PORT) && enabled(IDC_FORWARD_TO));
        EXPECT_FALSE(enabled(IDC_PAGER_TO) || enabled(IDC_PAGER_SUBJECT));
        EXPECT_EQ(sheet.Widget()->focusWidget(), Edit(sheet, kForwardPage, IDC_FORWARD_TO));

        Item<QCheckBox>(sheet, kForwardPage, IDC_PAGER_FORWARD)->click();
        for (int id : all)
            EXPECT_TRUE(enabled(id)) << id;
        EXPECT_EQ(sheet.Widget()->focusWidget(), Edit(sheet, kForwardPage, IDC_PAGER_TO));

        // A refused port stops the exchange: the states from before the click are applied.
        Edit(sheet, kForwardPage, IDC_SMTP_PORT)->setText("40000");
        Item<QCheckBox>(sheet, kForwardPage, IDC_AUTO_FORWARD)->click();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], ui::IntegerExpectedMessage());
        EXPECT_TRUE(enabled(IDC_FORWARD_TO));
        EXPECT_EQ(sheet.Widget()->focusWidget(), Edit(sheet, kForwardPage, IDC_PAGER_TO));
    });
}

TEST_F(QtSettingsSheet, BrowseButtonsPutTheChosenPathIntoTheirEdit)
{
    TempDir dir;
    const std::string tool = dir.File("tool");  // a program, as programs are named here
    WriteFileBytes(tool, "#!/bin/sh\n");
    ::chmod(tool.c_str(), 0755);
    const std::string foreign = dir.File("程序");
    WriteFileBytes(foreign, "#!/bin/sh\n");
    ::chmod(foreign.c_str(), 0755);
    const std::string sound = dir.File("ring.wav");
    WriteFileBytes(sound, "RIFF");

    MessageBoxAnswerer boxes;
    FileDialogAnswerer answers({
        FileDialogAnswerer::Choose(dir.File("new")),           // Log: a new name in an existing folder
        FileDialogAnswerer::Choose(dir.File("missing/ring")),  // Wav: no such folder, asked again
        FileDialogAnswerer::Choose(dir.File("bell")),          // Wav: the default extension is added
        FileDialogAnswerer::Choose(dir.File("\xff" "bad")),   // Exe: bytes that are no UTF-8, asked again
        FileDialogAnswerer::Choose(foreign),                   // Exe: a name in any script
        FileDialogAnswerer::Choose(tool),                      // Exe: the program as it is
        FileDialogAnswerer::Cancel(),                          // Exe: nothing changes
    });
    RunSheet([&](QtSheetWindow& sheet) {
        ChooseTab(sheet, kMorePage);
        const auto press = [&sheet](int id) { Item<QPushButton>(sheet, kMorePage, id)->click(); };
        const auto text = [&sheet](int id) { return Edit(sheet, kMorePage, id)->text().toStdString(); };
        Edit(sheet, kMorePage, IDC_SOUND_FILE)->setText("typed.wav");

        // With the journal off its edit is disabled, and still takes the chosen path.
        press(IDC_BROWSE_LOG);
        EXPECT_EQ(text(IDC_LOG_PATH), dir.File("new"));
        EXPECT_FALSE(Edit(sheet, kMorePage, IDC_LOG_PATH)->isEnabled());
        EXPECT_EQ(text(IDC_SOUND_FILE), "typed.wav");  // the other edits keep what they show

        press(IDC_BROWSE_SOUND);
        EXPECT_EQ(boxes.texts.size(), 1u) << ::testing::PrintToString(boxes.texts);  // the missing folder
        EXPECT_EQ(text(IDC_SOUND_FILE), dir.File("bell.wav"));

        press(IDC_BROWSE_CLICK_PROGRAM);
        EXPECT_EQ(boxes.texts.size(), 2u) << ::testing::PrintToString(boxes.texts);  // the name it cannot keep
        EXPECT_EQ(text(IDC_CLICK_PROGRAM), foreign);
        press(IDC_BROWSE_CLICK_PROGRAM);
        EXPECT_EQ(text(IDC_CLICK_PROGRAM), tool);
        Edit(sheet, kMorePage, IDC_MAIL_PROGRAM)->setText("kept");
        press(IDC_BROWSE_MAIL_PROGRAM);
        EXPECT_EQ(text(IDC_MAIL_PROGRAM), "kept");
    });
    EXPECT_EQ(answers.filters, (std::vector<std::string>{"All files (*)", "Wave Sound (*.wav)", "Wave Sound (*.wav)",
                                                         "Application (*)", "Application (*)", "Application (*)",
                                                         "Application (*)"}));
}

// Start at login on the third page, below its older controls: the box shows what the
// desktop has when the sheet opens, and Save turns it on as the user set it.
TEST_F(QtSettingsSheet, TheStartAtLoginBoxShowsWhatTheDesktopHasAndSaveChangesIt)
{
    for (const bool found : {false, true}) {
        startAtLogin.enabled = found;
        startAtLogin.changes.clear();
        RunSheet([&](QtSheetWindow& sheet) {
            ChooseTab(sheet, kMorePage);
            auto* box = Item<QCheckBox>(sheet, kMorePage, IDC_START_AT_LOGIN);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text().toStdString(), "Запускать при входе в систему");
            EXPECT_EQ(box->isChecked(), found);
            EXPECT_TRUE(box->isVisible());
            EXPECT_GT(box->geometry().top(), Edit(sheet, kMorePage, IDC_LOG_PATH)->geometry().bottom());
            box->click();
            sheet.PressOk();
        });
        EXPECT_EQ(startAtLogin.changes, std::vector<bool>{!found});
        EXPECT_EQ(startAtLogin.enabled, !found);
    }
}

}  // namespace
