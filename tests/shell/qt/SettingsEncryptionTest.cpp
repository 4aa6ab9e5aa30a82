// "Шифрование:" and the SMTP login in the Qt settings sheet, as the user meets them: the
// choice picked with the keyboard, the standard port that follows it, the login on the
// forwarding page, and what Save writes to the profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "settings/ConncfgPage.h"
#include "settings/SendcfgPage.h"
#include "shell/qt/DialogWidgets.h"
#include "shell/qt/QtSheetWindow.h"
#include "shell/qt/QtTestSupport.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"

namespace {

using shell_qt::QtSheetWindow;

// Each test fills the fake profile with Set, hands RunSheet a check that works the sheet's
// widgets, and after RunSheet returns reads the profile back with Get. GoogleTest builds a new
// fixture for each test, so nothing saved by one test reaches the next.
class QtSheetEncryption : public ::testing::Test {
protected:
    QtSheetEncryption()
    {
        Set("writelog", std::uint32_t{0});  // no journal file
        Set("server", "pop.example.org");
        Set("timeout", std::uint32_t{60000});
    }
    // The value's type counts as well as its amount: numbers go in as std::uint32_t, texts as
    // strings, and the EXPECT_EQ checks compare against the same types.
    void Set(const char* key, FakeProfile::Value value) { profile.values[{"Setting", key}] = std::move(value); }
    // at() throws for a key that is not there, so a setting that Save failed to write fails the
    // test instead of reading as zero or empty.
    FakeProfile::Value Get(const char* key) { return profile.values.at({"Setting", key}); }

    // The sheet opened from the main window's loop, as the menu command opens it; a sheet
    // the check left open is cancelled.
    void RunSheet(const std::function<void(QtSheetWindow&)>& check)
    {
        CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true});
        // Both hooks hold this call's check and dlg by reference, so they must be set anew before
        // every DoModal, as here.
        toolkit.onSheetReady = [&](QtSheetWindow& sheet) {
            check(sheet);
            // An ASSERT that fails inside check returns only from check, so this line still runs
            // and the sheet does not stay open. After a click on OK the sheet has already ended
            // and must not be cancelled.
            if (!sheet.Ended())
                sheet.PressCancel();
        };
        toolkit.onWindowReady = [&](shell_qt::QtWindow& window) {
            dlg.ShowSettings();
            // Ends the main window's loop once the settings are done, which lets DoModal below
            // return.
            window.EndDialog(0);
        };
        toolkit.DoModal(dlg, nullptr);
    }

    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    // The same protector serves the sheet and the test, so the test can prepare a stored password
    // and open one that Save wrote.
    FakeSecretProtector secrets;
    shell_qt::QtToolkit toolkit{"quillbox"};
};

}  // namespace

TEST_F(QtSheetEncryption, SslTlsChosenOnBothPagesMovesTheStandardPortsAndSaveWritesThemWithTheLogin)
{
    RunSheet([this](QtSheetWindow& sheet) {
        auto* popChoice = Item<QComboBox>(sheet, 0, IDC_POP_SECURITY);
        auto* popPort = Item<QLineEdit>(sheet, 0, IDC_POP_PORT);
        // Item gives nullptr for a missing control or one of another type, so the pointers are
        // checked before use.
        ASSERT_TRUE(popChoice && popPort);
        EXPECT_EQ(popChoice->currentText().toStdString(), "Нет");
        EXPECT_EQ(popChoice->count(), 3);
        // A key press makes the combo box emit activated, as a user's choice does; setCurrentIndex
        // would not.
        PressKey(popChoice, Qt::Key_Down);
        EXPECT_EQ(popChoice->currentText().toStdString(), "STARTTLS");
        EXPECT_EQ(popPort->text(), "110");  // STLS works on the plain port
        PressKey(popChoice, Qt::Key_Down);
        EXPECT_EQ(popChoice->currentText().toStdString(), "SSL/TLS");
        EXPECT_EQ(popPort->text(), "995");

        sheet.Tabs()->setCurrentIndex(1);
        auto* smtpChoice = Item<QComboBox>(sheet, 1, IDC_SMTP_SECURITY);
        auto* smtpPort = Item<QLineEdit>(sheet, 1, IDC_SMTP_PORT);
        auto* pass = Item<QLineEdit>(sheet, 1, IDC_SMTP_PASS);
        ASSERT_TRUE(smtpChoice && smtpPort && pass);
        EXPECT_FALSE(smtpChoice->isEnabled());  // no forwarding: no SMTP connection
        EXPECT_FALSE(pass->isEnabled());
        // click() emits clicked as the mouse would, while setChecked emits only toggled.
        Item<QCheckBox>(sheet, 1, IDC_AUTO_FORWARD)->click();
        EXPECT_TRUE(smtpChoice->isEnabled());
        EXPECT_TRUE(pass->isEnabled());
        EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
        PressKey(smtpChoice, Qt::Key_End);  // the last item, SSL/TLS
        EXPECT_EQ(smtpChoice->currentText().toStdString(), "SSL/TLS");
        EXPECT_EQ(smtpPort->text(), "465");
        // The Cyrillic letters show that the name goes from QString to the profile as UTF-8
        // unharmed.
        Item<QLineEdit>(sheet, 1, IDC_SMTP_USER)->setText(QString::fromUtf8("иван@example.org"));
        pass->setText("smtp secret");
        sheet.Button(ui::ID_OK)->click();
        EXPECT_TRUE(sheet.Ended());
    });
    // The stored number is the item's position in the list: "Нет" 0, STARTTLS 1, SSL/TLS 2.
    EXPECT_EQ(Get("securityPOP"), FakeProfile::Value(std::uint32_t{2}));
    EXPECT_EQ(Get("portPOP"), FakeProfile::Value(std::uint32_t{995}));
    EXPECT_EQ(Get("securitySmtp"), FakeProfile::Value(std::uint32_t{2}));
    EXPECT_EQ(Get("portSmtp"), FakeProfile::Value(std::uint32_t{465}));
    EXPECT_EQ(Get("userSmtp"), FakeProfile::Value("иван@example.org"));
    const std::string stored = std::get<std::string>(Get("passSmtp"));
    EXPECT_TRUE(secrets.IsProtected(stored));
    // A failed Unprotect would give an empty optional, which equals no string, so it cannot pass
    // for the password.
    EXPECT_EQ(secrets.Unprotect(stored), std::optional<std::string>("smtp secret"));
}

TEST_F(QtSheetEncryption, TheSheetShowsTheStoredChoicesAndAPortOfTheUsersOwnStays)
{
    Set("securityPOP", std::uint32_t{1});
    Set("securitySmtp", std::uint32_t{2});
    // 1110 is not a standard port. The step to SSL/TLS below, which turns 110 into 995 in the test
    // above, must leave it alone.
    Set("portPOP", std::uint32_t{1110});
    Set("forward", std::uint32_t{1});
    Set("userSmtp", "ivan");
    // Stored in protected form, because the sheet unprotects what it reads before showing it as
    // "kept".
    Set("passSmtp", *secrets.Protect("kept"));
    RunSheet([](QtSheetWindow& sheet) {
        auto* popChoice = Item<QComboBox>(sheet, 0, IDC_POP_SECURITY);
        ASSERT_NE(popChoice, nullptr);
        EXPECT_EQ(popChoice->currentText().toStdString(), "STARTTLS");
        // This also leaves an unsaved change, 1 to 2, in the sheet. RunSheet then cancels it, and
        // the last check finds 1 still stored.
        PressKey(popChoice, Qt::Key_Down);
        EXPECT_EQ(Item<QLineEdit>(sheet, 0, IDC_POP_PORT)->text(), "1110");
        sheet.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(Item<QComboBox>(sheet, 1, IDC_SMTP_SECURITY)->currentText().toStdString(), "SSL/TLS");
        EXPECT_EQ(Item<QLineEdit>(sheet, 1, IDC_SMTP_USER)->text(), "ivan");
        EXPECT_EQ(Item<QLineEdit>(sheet, 1, IDC_SMTP_PASS)->text(), "kept");
    });
    EXPECT_EQ(Get("securityPOP"), FakeProfile::Value(std::uint32_t{1}));  // cancelled: nothing written
}

// The warning beside the choice on "Проверка", as the user meets it: there while "Нет" is
// chosen for a server elsewhere, gone for a loopback server or an encrypted choice.
TEST_F(QtSheetEncryption, ThePageWarnsBesideAPlainChoiceForAServerElsewhere)
{
    RunSheet([](QtSheetWindow& sheet) {
        auto* warning = Item<shell_qt::StaticItem>(sheet, 0, IDC_POP_PLAIN_WARNING);
        auto* server = Item<QLineEdit>(sheet, 0, IDC_POP_SERVER);
        auto* choice = Item<QComboBox>(sheet, 0, IDC_POP_SECURITY);
        ASSERT_TRUE(warning && server && choice);
        const QString text = QString::fromUtf8("Пароль пойдёт по сети незашифрованным");
        // The warning comes and goes by its text: the checks below expect an empty string, not a
        // hidden widget.
        EXPECT_EQ(warning->Text(), text);
        EXPECT_TRUE(warning->isVisible());
        // Beside the choice, to its right, on the same row.
        EXPECT_GT(warning->geometry().left(), choice->geometry().right());
        // The label may start higher than the combo box but not lower. Geometry is relative to the
        // parent, so the comparison needs both controls on the same one.
        EXPECT_LE(warning->geometry().top(), choice->geometry().top());
        // With the variable set to a file path, the sheet is saved there as a picture, taken while
        // the warning still shows. Without it nothing is written.
        if (const char* shot = std::getenv("QUILLBOX_QT_SHOT"))
            sheet.Tabs()->window()->grab().save(QString::fromUtf8(shot));

        // With everything selected, insert replaces the old name; otherwise "localhost" would be
        // added to it.
        server->selectAll();
        server->insert("localhost");  // typed
        EXPECT_EQ(warning->Text(), QString());
        server->selectAll();
        server->insert("mail.example.org");
        EXPECT_EQ(warning->Text(), text);
        // The server stays mail.example.org here, so only the choice can clear the warning and
        // bring it back.
        PressKey(choice, Qt::Key_Down);  // STARTTLS
        EXPECT_EQ(warning->Text(), QString());
        PressKey(choice, Qt::Key_Up);
        EXPECT_EQ(warning->Text(), text);
    });
}
