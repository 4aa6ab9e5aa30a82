// What the tray tells the user beyond its icon: a notification on new mail (senders and
// subjects when it has them), the error state when a check fails, and a click on the
// notification as a press on the icon.
#include <gtest/gtest.h>

#include "fakes/TestMainDlg.h"

namespace {

std::vector<FakeWindowHost::TrayCall> Balloons(const std::vector<FakeWindowHost::TrayCall>& calls)
{
    std::vector<FakeWindowHost::TrayCall> balloons;
    for (const auto& call : calls)
        if (call.record.uFlags & ui::TRAY_INFO_VALID)
            balloons.push_back(call);
    return balloons;
}

// The last record that set the icon and tip: what the tray shows.
const ui::NotifyIconData& Shown(const std::vector<FakeWindowHost::TrayCall>& calls)
{
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->record.uFlags & ui::TRAY_TIP_VALID)
            return it->record;
    static const ui::NotifyIconData none;
    return none;
}

// Characters of a UTF-8 text (all of the Basic Multilingual Plane here: one unit each).
std::size_t Characters(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

class NotifyTest : public ::testing::Test {
protected:
    NotifyTest()
    {
        app.StartIdle();
        app.UseFakeMailbox();
        app.dlg.m_bNotify = 1;
        app.dlg.m_strCommand = "/usr/bin/mail-client";
    }

    CheckResult NewMail(int arrived, std::vector<MailSummary> summaries = {})
    {
        CheckResult result;
        result.outcome = CheckOutcome::Changed;
        result.count = arrived;
        result.arrived = arrived;
        result.summaries = std::move(summaries);
        return result;
    }

    TestMainDlg app;
};

}  // namespace

TEST_F(NotifyTest, NewMailIsToldOnceACheckWithTheCountAsTheTooltip)
{
    app.pop.SetMessageCount(3);
    app.dlg.RunCheck();
    auto balloons = Balloons(app.window.trayCalls);
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].record.infoTitle, "Quillbox");
    EXPECT_EQ(balloons[0].record.info, "Получена новая почта (3)");  // UTF-8
    EXPECT_EQ(balloons[0].record.dwInfoFlags, ui::TRAY_INFO_ICON_INFO);
    EXPECT_EQ(balloons[0].record.uID, ID_TRAYICON);

    app.dlg.RunCheck();  // nothing new: nothing told
    EXPECT_EQ(Balloons(app.window.trayCalls).size(), 1u);

    app.dlg.m_bNotify = 0;
    app.pop.SetMessageCount(5);
    app.dlg.RunCheck();
    EXPECT_EQ(Balloons(app.window.trayCalls).size(), 1u) << "notifications off";
}

TEST_F(NotifyTest, SendersAndSubjectsAreListedAndTheRestCounted)
{
    std::vector<MailSummary> named;
    for (int i = 1; i <= NOTIFY_LISTED; ++i)
        named.push_back({"Отправитель " + std::to_string(i), "Тема " + std::to_string(i)});
    named[1].subject = "";
    named[2].sender = "";
    app.dlg.OnCheckDone(NewMail(7, named));
    const auto balloons = Balloons(app.window.trayCalls);
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].record.info, "Получена новая почта (7)\nОтправитель 1: Тема 1\nОтправитель 2\n?: Тема 3\n"
                                       "Отправитель 4: Тема 4\nОтправитель 5: Тема 5\nи ещё 2");

    app.window.trayCalls.clear();
    app.dlg.OnCheckDone(NewMail(1, {{"Длинный", std::string(1000, 'x')}}));
    const std::string text = Balloons(app.window.trayCalls)[0].record.info;
    EXPECT_EQ(Characters(text), 255u) << "254 characters and the ellipsis: the field's 255";
    EXPECT_EQ(text.substr(text.size() - 3), "\xE2\x80\xA6");
}

TEST_F(NotifyTest, AFailureShowsTheErrorStateAndTellsItOnceUntilACheckSucceeds)
{
    app.pop.SetMessageCount(2);
    app.dlg.RunCheck();
    const ui::NotifyIconData mailState = app.dlg.m_nid;
    app.window.trayCalls.clear();

    app.pop.reachable = false;
    app.dlg.RunCheck();
    app.dlg.RunCheck();  // again: no second notification
    const auto calls = app.window.trayCalls;
    ASSERT_EQ(calls.size(), 2u) << "the error shown, and told once";
    EXPECT_EQ(calls[0].record.hIcon, static_cast<ui::IconHandle>(IDR_ERROR_ICON));
    EXPECT_EQ(calls[0].Tip(), "Нет связи с сервером pop.example.org");
    EXPECT_EQ(calls[1].record.dwInfoFlags, ui::TRAY_INFO_ICON_ERROR);
    EXPECT_EQ(calls[1].record.info, "Нет связи с сервером pop.example.org");
    EXPECT_EQ(std::string(app.dlg.m_nid.szTip), std::string(mailState.szTip)) << "the state beneath is kept";

    app.pop.reachable = true;
    app.window.trayCalls.clear();
    app.dlg.RunCheck();  // the same count: the mail state as it was
    ASSERT_EQ(app.window.trayCalls.size(), 1u);
    EXPECT_EQ(app.window.trayCalls[0].record.hIcon, static_cast<ui::IconHandle>(IDR_MAIL_ICON));
    EXPECT_EQ(app.window.trayCalls[0].Tip(), "Получена новая почта (2)  ");

    // A pass that could not forward is an error too, though the mail was counted.
    app.dlg.OnCheckDone([] {
        CheckResult result;
        result.outcome = CheckOutcome::Unchanged;
        result.count = 2;
        result.forwardFailed = true;
        return result;
    }());
    EXPECT_EQ(std::string(Shown(app.window.trayCalls).szTip), "Не удалось переслать почту через ");
}

TEST_F(NotifyTest, AClickOnTheNotificationIsAPressOnTheIcon)
{
    app.dlg.m_bUidl = 1;
    app.pop.SetMessageCount(1);
    app.dlg.RunCheck();  // the first check by ids: nothing new
    app.pop.messages.push_back(FakePopServer::GeneratedMessage(99));
    app.dlg.RunCheck();
    ASSERT_EQ(app.dlg.m_nNewMail, 1);
    app.desktop.calls.clear();
    app.window.trayCalls.clear();
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_BALLOON_CLICK);
    EXPECT_EQ(app.desktop.calls,
              (std::vector<FakeDesktop::Call>{{FakeDesktop::Call::Open, "/usr/bin/mail-client", platform::SHOW_NORMAL}}));
    EXPECT_EQ(app.dlg.m_nNewMail, 0);
    ASSERT_EQ(app.window.trayCalls.size(), 2u);
    EXPECT_EQ(app.window.trayCalls[0].record.hIcon, static_cast<ui::IconHandle>(IDR_NORMAL_ICON));
    EXPECT_EQ(app.window.trayCalls[1].record.uFlags, ui::TRAY_INFO_VALID) << "the notification is taken away";
    EXPECT_EQ(app.window.trayCalls[1].record.info, "");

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
    EXPECT_EQ(app.dlg.m_strPass, "");
    EXPECT_FALSE(app.dlg.IsCheckGateOpen());
    EXPECT_EQ(Shown(app.window.trayCalls).hIcon, static_cast<ui::IconHandle>(IDR_ERROR_ICON));
    EXPECT_EQ(std::string(Shown(app.window.trayCalls).szTip).rfind("Пароль не удаётся прочитать", 0), 0u);

    app.dlg.OnTimer(TIMER_CHECK);  // still locked
    EXPECT_EQ(app.pop.conversations, 0);
    app.secrets.available = true;  // unlocked
    app.dlg.OnTimer(TIMER_CHECK);
    EXPECT_EQ(app.dlg.m_strPass, "secret");
    EXPECT_EQ(app.pop.conversations, 1) << "the checks begin";
    EXPECT_NE(Shown(app.window.trayCalls).hIcon, static_cast<ui::IconHandle>(IDR_ERROR_ICON));
}
