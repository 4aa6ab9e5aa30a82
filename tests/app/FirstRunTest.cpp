// A first start, through the main window: with no mailbox that names a server the tray's
// tooltip says one is to be set up, a notification says it once, and a click on either
// opens the settings sheet (brought to the front where it shows already); once a mailbox
// is saved with its server, the tray is as it has always been. A profile that names a
// server never sees any of it.
#include <gtest/gtest.h>

#include "fakes/FakeSheetHost.h"
#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "fakes/TestMainDlg.h"
#include "settings/ConncfgPage.h"

namespace {

const char kSetUpTip[] = "Quillbox: настройте почтовый ящик (щёлкните по значку)";
const char kSetUpText[] =
    "Почтовый ящик ещё не настроен. Щёлкните здесь или по значку Quillbox, чтобы указать сервер, имя пользователя и "
    "пароль.";

class FirstRunTest : public ::testing::Test {
protected:
    FirstRunTest() { app.profile.values[{"Setting", "writelog"}] = std::uint32_t{0}; }

    void Start()
    {
        app.StartIdle();
        app.dlg.LoadSettings();
    }
    std::vector<ui::TrayNotification> Told() const { return app.window.Notifications(); }
    // The sheet as the user leaves it: cancelled, or saved with the fake mailbox typed in.
    void OnSheet(bool save)
    {
        app.toolkit.onModalSheet = [this, save](ui::CPropertySheet& sheet) {
            FakeSheetHost host(sheet);
            if (!save)
                return host.PressCancel();
            host.Page(0).items[IDC_POP_SERVER].text = TestMainDlg::kPopHost;
            host.Page(0).items[IDC_POP_USER].text = app.pop.user;
            host.Page(0).items[IDC_POP_PASS].text = app.pop.pass;
            host.Choose(IDC_POP_SECURITY, 0);  // the server in memory speaks no TLS: port 110 again
            return host.PressOk();
        };
    }

    TempDir dir;
    ScopedVariable stateHome{"XDG_STATE_HOME", dir.Path()};
    TestMainDlg app;
};

}  // namespace

TEST_F(FirstRunTest, WithNoServerTheTooltipAndOneNotificationInviteToSetUpAMailbox)
{
    Start();
    EXPECT_EQ(app.dlg.m_nid.tip, kSetUpTip);
    EXPECT_EQ(app.dlg.m_nid.state, ui::TrayState::Idle);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].kind, ui::NotificationKind::SetUp);
    EXPECT_EQ(Told()[0].title, "Quillbox");
    EXPECT_EQ(Told()[0].body, kSetUpText);

    // Checks keep finding nothing to check: the invitation stays, told once.
    app.dlg.OnTimer(TIMER_CHECK);
    OnSheet(false);
    app.dlg.ShowSettings();
    EXPECT_EQ(app.dlg.m_nid.tip, kSetUpTip);
    EXPECT_EQ(Told().size(), 1u);
}

TEST_F(FirstRunTest, AClickOnTheIconOrTheNotificationOpensTheSettingsSheet)
{
    Start();
    OnSheet(false);
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_LEFT_BUTTON_DOWN);
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_BALLOON_CLICK);
    EXPECT_EQ(app.toolkit.modalSheets, (std::vector<std::string>{"Настройки", "Настройки"}));
    EXPECT_EQ(app.pop.conversations, 0) << "nothing to check";
    EXPECT_TRUE(app.desktop.calls.empty()) << "no mail program";

    // While the sheet shows, a click brings it to the front instead of opening another.
    app.toolkit.onModalSheet = [this](ui::CPropertySheet& sheet) {
        FakeSheetHost host(sheet);
        app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_LEFT_BUTTON_DOWN);
        return host.PressCancel();
    };
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_LEFT_BUTTON_DOWN);
    EXPECT_EQ(app.toolkit.modalSheets.size(), 3u);
    EXPECT_EQ(app.toolkit.sheetsBroughtToFront, 1);
}

TEST_F(FirstRunTest, OnceAMailboxIsSavedTheTrayIsAsItHasAlwaysBeenAndTheInvitationGoes)
{
    Start();
    OnSheet(true);
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_BALLOON_CLICK);
    EXPECT_EQ(app.dlg.m_nid.tip, "Проверка почты (Писем нет) ");
    ASSERT_EQ(Told().size(), 2u);
    EXPECT_EQ(Told()[1].kind, ui::NotificationKind::None) << "the invitation taken away";
    EXPECT_EQ(app.dlg.m_settings.m_strServer, TestMainDlg::kPopHost);

    // From now on a left press is the check it has always been.
    app.pop.SetMessageCount(2);
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_LEFT_BUTTON_DOWN);
    EXPECT_EQ(app.toolkit.modalSheets.size(), 1u);
    EXPECT_EQ(app.pop.conversations, 1);
}

TEST_F(FirstRunTest, AProfileThatNamesAServerShowsTheIdleTrayAndTellsNothing)
{
    app.profile.values[{"Setting", "server"}] = std::string("pop.example.org");
    Start();
    EXPECT_EQ(app.dlg.m_nid.tip, "Проверка почты (Писем нет) ");
    EXPECT_TRUE(Told().empty());
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_LEFT_BUTTON_DOWN);  // the gate is closed: nothing
    EXPECT_TRUE(app.toolkit.modalSheets.empty());
    EXPECT_EQ(app.pop.conversations, 0);
}

TEST_F(FirstRunTest, WithNotificationsOffOnlyTheTooltipInvites)
{
    app.profile.values[{"Setting", "notify"}] = std::uint32_t{0};
    Start();
    EXPECT_EQ(app.dlg.m_nid.tip, kSetUpTip);
    EXPECT_TRUE(Told().empty());
}
