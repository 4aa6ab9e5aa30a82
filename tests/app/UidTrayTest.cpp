// The tray when new mail is told by unique ids: the new-mail icon and its count stay
// until the user looks (a left press, which also starts the mail program), and messages
// deleted elsewhere are no news.
#include <gtest/gtest.h>

#include "fakes/TestMainDlg.h"

namespace {

std::string MailTip(int count) { return "Получена новая почта (" + std::to_string(count) + ")  "; }
std::string IdleTip() { return "Проверка почты (Писем нет) "; }

class UidTrayTest : public ::testing::Test {
protected:
    UidTrayTest()
    {
        app.StartIdle();
        app.UseFakeMailbox();
        app.dlg.m_settings.m_bUidl = 1;
        app.dlg.m_settings.m_strCommand = "/usr/bin/mail-client";
        app.dlg.m_settings.m_strShedprog = "";
    }

    void Add(int count)
    {
        for (int i = 0; i < count; ++i)
            app.pop.messages.push_back(FakePopServer::GeneratedMessage(++m_made));
    }

    // What the tray shows after the calls so far: its state and tip.
    std::pair<ui::TrayState, std::string> Tray() const { return {app.dlg.m_nid.state, app.dlg.m_nid.tip}; }

    TestMainDlg app;

private:
    int m_made = 0;  // every message a text, and so an id, of its own
};

}  // namespace

TEST_F(UidTrayTest, TheCountIsWhatArrivedSinceTheUserLooked)
{
    using Look = std::pair<ui::TrayState, std::string>;
    const Look idle{ui::TrayState::Idle, IdleTip()};
    const Look mail2{ui::TrayState::NewMail, MailTip(2)};
    const Look mail3{ui::TrayState::NewMail, MailTip(3)};
    const Look mail1{ui::TrayState::NewMail, MailTip(1)};
    const struct Step {
        const char* what;
        int add;
        int remove;
        bool press;  // a left press on the icon after the check
        Look tray;
        int sounds;   // played by this step
        int opened;   // programs started by this step
    } steps[] = {
        {"the first check: what is there is old", 4, 0, false, idle, 0, 0},
        {"two arrive", 2, 0, false, mail2, 1, 0},
        {"one more before the user looked", 1, 0, false, mail3, 1, 0},
        {"the user looks: the mail program, the idle icon", 0, 0, true, idle, 0, 1},
        {"three deleted elsewhere: no news, no sound", 0, 3, false, idle, 0, 0},
        {"one arrives", 1, 0, false, mail1, 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Add(step.add);
        app.pop.messages.erase(app.pop.messages.begin(), app.pop.messages.begin() + step.remove);
        app.desktop.calls.clear();
        app.dlg.RunCheck();
        EXPECT_EQ(app.dlg.m_bBusy, 0);
        if (step.press)
            app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_LEFT_BUTTON_DOWN);
        EXPECT_EQ(Tray(), step.tray);
        int sounds = 0, opened = 0;
        for (const FakeDesktop::Call& call : app.desktop.calls)
            (call.kind == FakeDesktop::Call::Sound ? sounds : opened) += 1;
        EXPECT_EQ(sounds, step.sounds);
        EXPECT_EQ(opened, step.opened);
    }
}

TEST_F(UidTrayTest, WithNothingNewALeftPressChecks)
{
    app.pop.SetMessageCount(2);
    app.dlg.RunCheck();  // the first: seen, not new
    const int conversations = app.pop.conversations;
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_LEFT_BUTTON_DOWN);
    EXPECT_EQ(app.pop.conversations, conversations + 1);
    EXPECT_TRUE(app.desktop.calls.empty());
}

TEST_F(UidTrayTest, AServerWithoutUidlIsToldByTheCountAsWithoutTheSetting)
{
    app.pop.uidlRefused = true;
    app.pop.SetMessageCount(2);
    app.dlg.RunCheck();
    EXPECT_EQ(Tray(), (std::pair<ui::TrayState, std::string>{ui::TrayState::NewMail, MailTip(2)}));
    EXPECT_FALSE(app.dlg.IsCountingByIds());
    app.dlg.OnTrayNotify(ID_TRAYICON, ui::TRAY_LEFT_BUTTON_DOWN);  // mail waits by the count
    ASSERT_EQ(app.desktop.calls.size(), 2u);
    EXPECT_EQ(app.desktop.calls[1].kind, FakeDesktop::Call::Open);
}
