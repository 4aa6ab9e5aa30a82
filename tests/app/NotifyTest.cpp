// What the tray tells the user beyond its icon, through a check: a notification on new
// mail (senders and subjects when it has them), the error state when a check fails and
// its notification taken away once the mailbox checks well, and a click on the
// notification as a press on the icon. What the notifications say is TrayPresenterTest's.
#include <gtest/gtest.h>

#include "fakes/TestMainDlg.h"

namespace {

// What the tray shows after the calls so far: the last icon shown.
ui::TrayIcon Shown(const FakeWindowHost& window)
{
    const std::vector<FakeWindowHost::TrayCall> calls = window.IconCalls();
    return calls.empty() ? ui::TrayIcon{} : calls.back().icon;
}

class NotifyTest : public ::testing::Test {
protected:
    NotifyTest()
    {
        app.StartIdle();
        app.UseFakeMailbox();
        app.dlg.m_settings.m_bNotify = 1;
        app.dlg.m_settings.m_strCommand = "/usr/bin/mail-client";
    }

    TestMainDlg app;
};

}  // namespace

TEST_F(NotifyTest, NewMailIsToldOnceACheckWithTheCountAsTheTooltip)
{
    app.pop.SetMessageCount(3);
    app.dlg.RunCheck();
    const auto told = app.window.Notifications();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, ui::NotificationKind::NewMail);
    EXPECT_EQ(told[0].title, "Quillbox");
    EXPECT_EQ(told[0].body, "Получена новая почта (3)");  // UTF-8
    EXPECT_EQ(app.window.trayCalls.back().icon.id, ID_TRAYICON);

    app.dlg.RunCheck();  // nothing new: nothing told
    EXPECT_EQ(app.window.Notifications().size(), 1u);

    app.dlg.m_settings.m_bNotify = 0;
    app.pop.SetMessageCount(5);
    app.dlg.RunCheck();
    EXPECT_EQ(app.window.Notifications().size(), 1u) << "notifications off";
}

TEST_F(NotifyTest, AFailureShowsTheErrorStateAndTellsItOnceUntilACheckSucceeds)
{
    app.pop.SetMessageCount(2);
    app.dlg.RunCheck();
    app.window.trayCalls.clear();

    app.pop.reachable = false;
    app.dlg.RunCheck();
    app.dlg.RunCheck();  // again: no second notification
    const auto calls = app.window.trayCalls;
    ASSERT_EQ(calls.size(), 2u) << "the error shown, and told once";
    EXPECT_EQ(calls[0].icon.state, ui::TrayState::Error);
    EXPECT_EQ(calls[0].Tip(), "Нет связи с сервером pop.example.org");
    EXPECT_EQ(calls[1].notification.kind, ui::NotificationKind::Error);
    EXPECT_EQ(calls[1].notification.body, "Нет связи с сервером pop.example.org");
    EXPECT_EQ(app.dlg.m_nLastCount, 2) << "the state beneath is kept";

    app.pop.reachable = true;
    app.window.trayCalls.clear();
    app.dlg.RunCheck();  // the same count: the mail state as it was, and the error's notification gone
    ASSERT_EQ(app.window.trayCalls.size(), 2u);
    EXPECT_EQ(app.window.trayCalls[0].icon.state, ui::TrayState::NewMail);
    EXPECT_EQ(app.window.trayCalls[0].Tip(), "Получена новая почта (2)  ");
    EXPECT_EQ(app.window.trayCalls[1].kind, FakeWindowHost::TrayCall::Notify);
    EXPECT_EQ(app.window.trayCalls[1].notification.kind, ui::NotificationKind::None);

    // A pass that could not forward is an error too, though the mail was counted.
    CheckResult unsent;
    unsent.outcome = CheckOutcome::Unchanged;
    unsent.count = 2;
    unsent.forwardFailed = true;
    app.dlg.Monitor().OnCheckDone(app.dlg.Monitor().First().id, unsent);
    EXPECT_EQ(Shown(app.window).tip, "Не удалось переслать почту через ");
}

TEST_F(NotifyTest, AnErrorToldIsTakenAwayOnceItsMailboxChecksWell)
{
    app.pop.reachable = false;
    app.dlg.RunCheck();
    app.pop.reachable = true;
    app.pop.SetMessageCount(1);
    app.dlg.RunCheck();
    std::vector<ui::NotificationKind> told;
    for (const ui::TrayNotification& notification : app.window.Notifications())
        told.push_back(notification.kind);
    EXPECT_EQ(told, (std::vector<ui::NotificationKind>{ui::NotificationKind::Error, ui::NotificationKind::None,
                                                       ui::NotificationKind::NewMail}))
        << "the error's taken away as the check logs in, then the new mail told";

    // An error that turns while new mail's notification shows, with notifications off:
    // nothing was told, so nothing is taken away.
    app.dlg.m_settings.m_bNotify = 0;
    app.pop.reachable = false;
    app.dlg.RunCheck();
    app.pop.reachable = true;
    app.dlg.RunCheck();
    EXPECT_EQ(app.window.Notifications().size(), 3u);
}

TEST_F(NotifyTest, AClickOnTheNotificationIsAPressOnTheIcon)
{
    app.dlg.m_settings.m_bUidl = 1;
    app.pop.SetMessageCount(1);
    app.dlg.RunCheck();  // the first check by ids: nothing new
    app.pop.messages.push_back(FakePopServer::GeneratedMessage(99));
    app.dlg.RunCheck();
    ASSERT_EQ(app.dlg.Monitor().First().newMail, 1);
    app.desktop.calls.clear();
    app.window.trayCalls.clear();
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_BALLOON_CLICK);
    EXPECT_EQ(app.desktop.calls,
              (std::vector<FakeDesktop::Call>{{FakeDesktop::Call::Open, "/usr/bin/mail-client", platform::SHOW_NORMAL}}));
    EXPECT_EQ(app.dlg.Monitor().First().newMail, 0);
    ASSERT_EQ(app.window.trayCalls.size(), 2u);
    EXPECT_EQ(app.window.trayCalls[0].icon.state, ui::TrayState::Idle);
    EXPECT_EQ(app.window.trayCalls[1].kind, FakeWindowHost::TrayCall::Notify);
    EXPECT_EQ(app.window.trayCalls[1].notification.kind, ui::NotificationKind::None)
        << "the notification is taken away";

    app.desktop.calls.clear();
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_BALLOON_CLICK);  // nothing waits: no check either
    EXPECT_TRUE(app.desktop.calls.empty());
    EXPECT_EQ(app.pop.conversations, 2);
}

TEST_F(NotifyTest, APasswordThatDoesNotOpenIsAnErrorUntilItOpens)
{
    app.profile.values[{"Setting", "pass"}] = *app.secrets.Protect("secret");
    app.profile.values[{"Setting", "server"}] = std::string(TestMainDlg::kPopHost);
    app.profile.values[{"Setting", "user"}] = std::string("user");
    app.profile.values[{"Setting", "writelog"}] = std::uint32_t{0};
    app.secrets.available = false;  // the keyring locked
    ASSERT_TRUE(app.dlg.OnInitDialog());
    EXPECT_EQ(app.dlg.m_settings.m_strPass, "");
    EXPECT_FALSE(app.dlg.IsCheckGateOpen());
    EXPECT_EQ(Shown(app.window).state, ui::TrayState::Error);
    EXPECT_EQ(Shown(app.window).tip.rfind("Пароль не удаётся прочитать", 0), 0u);

    app.dlg.OnTimer(TIMER_CHECK);  // still locked
    EXPECT_EQ(app.pop.conversations, 0);
    app.secrets.available = true;  // unlocked
    app.dlg.OnTimer(TIMER_CHECK);
    EXPECT_EQ(app.dlg.m_settings.m_strPass, "secret");
    EXPECT_EQ(app.pop.conversations, 1) << "the checks begin";
    EXPECT_NE(Shown(app.window).state, ui::TrayState::Error);
}
