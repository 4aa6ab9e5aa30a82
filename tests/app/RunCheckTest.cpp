// One check of the mailbox, through the notification state it drives: tray record,
// journal file, last count, busy flag, sound and program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf8.h"
#include "fakes/TempDir.h"
#include "fakes/TestMainDlg.h"
#include "servers/ScriptedServer.h"

using platform::JournalMode;

namespace {

const std::string kStamp = "01.03.2003 09:05:03 ";

std::string IdleTip() { return "Проверка почты (Писем нет) "; }
std::string MailTip(int count) { return "Получена новая почта (" + std::to_string(count) + ")  "; }
std::string NewMailBlock(int rise)
{
    return StoredText(kStamp + "Получена новая почта (" + std::to_string(rise) + ")\r\n\r\n");
}

// Once a run: the password went to the fake mailbox's server unencrypted.
std::string PlainPasswordBlock()
{
    return kStamp + "The password for user went to POP-server " + TestMainDlg::kPopHost +
           " unencrypted\r\nEncryption is set to none; STARTTLS or SSL/TLS would protect it\r\n\r\n";
}

// The tray after a check that failed: the error icon with its line, while the
// notification state stays as the check found it.
void ExpectErrorShown(const std::vector<FakeWindowHost::TrayCall>& calls, const std::string& line)
{
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, FakeWindowHost::TrayCall::Show);
    EXPECT_EQ(calls[0].icon.state, ui::TrayState::Error);
    EXPECT_EQ(calls[0].Tip(), line);
}

class RunCheckTest : public ::testing::Test {
protected:
    RunCheckTest()
    {
        app.StartIdle();
        app.UseFakeMailbox();
        app.dlg.m_settings.m_strSound = "/sounds/new-mail.wav";
        app.dlg.m_settings.m_strShedprog = "/usr/bin/mail-client";
        app.dlg.m_settings.m_strLogFile = path;
        app.dlg.OpenJournal(JournalMode::Fresh);
        // What the check had done by the time each effect was asked for.
        app.desktop.onCall = [this](const FakeDesktop::Call&) {
            busyAtEffect.push_back(app.dlg.m_bBusy);
            countAtEffect.push_back(app.dlg.m_nLastCount);
        };
    }

    // The journal so far, read the way the viewer does: close, read, reopen to append.
    std::string Journal()
    {
        app.dlg.CloseJournal();
        const std::string bytes = ReadFileBytes(path);
        app.dlg.OpenJournal(JournalMode::Append);
        return bytes;
    }

    std::vector<FakeDesktop::Call> NewMailEffects() const
    {
        return {{FakeDesktop::Call::Sound, "/sounds/new-mail.wav", 0},
                {FakeDesktop::Call::Open, "/usr/bin/mail-client", platform::SHOW_NORMAL}};
    }

    // Checks that the icon still is the one start-up added, apart from its state and tip.
    static void ExpectSameIconApartFromStateAndTip(const ui::TrayIcon& icon)
    {
        EXPECT_EQ(icon.id, ID_TRAYICON);
        EXPECT_EQ(icon.callbackMessage, WM_TRAYNOTIFY);
    }

    TempDir dir;
    std::string path = dir.File("quillbox.log");
    TestMainDlg app;
    std::vector<int> busyAtEffect;
    std::vector<int> countAtEffect;
};

// The state machine over a run of checks. Each step sets the mailbox's count, runs one
// check and compares what changed with what the step expects.
TEST_F(RunCheckTest, FollowsTheMailboxCountThroughARunOfChecks)
{
    constexpr ui::TrayState kIdle = ui::TrayState::Idle;
    constexpr ui::TrayState kMail = ui::TrayState::NewMail;
    const struct Step {
        const char* what;
        int count;           // messages in the mailbox
        bool trayChanged;    // the icon shown once, with the state and tip below
        ui::TrayState icon;
        std::string tip;
        std::string journal; // what the journal gains
        bool newMail;        // sound and program
    } steps[] = {
        {"first check finds 3", 3, true, kMail, MailTip(3), PlainPasswordBlock() + NewMailBlock(3), true},
        {"3 again: nothing at all", 3, false, kIdle, "", "", false},
        {"5 after 3", 5, true, kMail, MailTip(5), NewMailBlock(2), true},
        {"0 after 5: idle, silent", 0, true, kIdle, IdleTip(), "", false},
        {"0 again: idle icon shown again", 0, true, kIdle, IdleTip(), "", false},
        {"2 after 0 is new mail again", 2, true, kMail, MailTip(2), NewMailBlock(2), true},
        {"5 after 2", 5, true, kMail, MailTip(5), NewMailBlock(3), true},
        {"a fall from 5 to 2: the line shows the fall", 2, true, kMail, MailTip(2), NewMailBlock(-3), true},
        {"12 after 2: two digits", 12, true, kMail, MailTip(12), NewMailBlock(10), true},
    };

    std::string journal;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        app.pop.SetMessageCount(step.count);
        app.window.trayCalls.clear();
        app.desktop.calls.clear();
        busyAtEffect.clear();
        countAtEffect.clear();
        const std::string sentBefore = app.pop.transcript;

        app.dlg.RunCheck();

        EXPECT_EQ(app.dlg.m_bBusy, 0);
        EXPECT_EQ(app.dlg.m_nLastCount, step.count);
        journal += step.journal;
        EXPECT_EQ(Journal(), journal);
        if (step.trayChanged) {
            ASSERT_EQ(app.window.trayCalls.size(), 1u);
            const auto& call = app.window.trayCalls[0];
            EXPECT_EQ(call.kind, FakeWindowHost::TrayCall::Show);
            EXPECT_EQ(call.icon.state, step.icon);
            EXPECT_EQ(call.Tip(), step.tip);
            ExpectSameIconApartFromStateAndTip(call.icon);
        } else {
            EXPECT_TRUE(app.window.trayCalls.empty());
        }
        if (step.newMail) {
            EXPECT_EQ(app.desktop.calls, NewMailEffects());
            EXPECT_EQ(busyAtEffect, std::vector<int>(2, 0)) << "m_bBusy is cleared before the sound and the program";
            EXPECT_EQ(countAtEffect, std::vector<int>(2, step.count));
        } else {
            EXPECT_TRUE(app.desktop.calls.empty());
        }
        // Reads only: log in and count, never QUIT, DELE or RSET.
        EXPECT_EQ(app.pop.transcript.substr(sentBefore.size()), "USER user\r\nPASS secret\r\nSTAT\r\n");
    }
    EXPECT_EQ(app.pop.conversations, static_cast<int>(std::size(steps)));
}

TEST_F(RunCheckTest, TheNewMailTipIsTheLastOneSentAndTheIconKeepsIt)
{
    app.pop.SetMessageCount(7);
    app.dlg.RunCheck();
    EXPECT_EQ(app.dlg.m_nid.state, ui::TrayState::NewMail);
    EXPECT_EQ(app.dlg.m_nid.tip, MailTip(7));
    EXPECT_EQ(Utf16Units(app.dlg.m_nid.tip), 26u);  // 22 + one digit + ")  "
    EXPECT_EQ(Utf16Units(IdleTip()), 27u);
}

TEST_F(RunCheckTest, AnEmptySoundIsPlayedAllTheSameAndAnEmptyProgramIsNotStarted)
{
    app.dlg.m_settings.m_strSound = "";
    app.dlg.m_settings.m_strShedprog = "";
    app.pop.SetMessageCount(1);
    app.dlg.RunCheck();
    EXPECT_EQ(app.desktop.calls, (std::vector<FakeDesktop::Call>{{FakeDesktop::Call::Sound, "", 0}}));
}

TEST_F(RunCheckTest, AnUnreachableServerWritesExactlyThreeLinesAndShowsTheErrorOverTheStateItLeaves)
{
    app.pop.SetMessageCount(3);
    app.dlg.RunCheck();
    const std::string before = Journal();
    const ui::TrayIcon shown = app.dlg.m_nid;
    app.window.trayCalls.clear();
    app.desktop.calls.clear();

    app.pop.reachable = false;
    app.pop.SetMessageCount(0);
    app.dlg.m_settings.m_nPortPOP = 995;
    app.dlg.RunCheck();

    EXPECT_EQ(Journal(), before + kStamp + "Unable connect to POP-server pop.example.org on port 995\r\n" +
                             "connect() failed with error " + std::to_string(app.pop.refusedError) + "\r\n\r\n");
    EXPECT_EQ(app.dlg.m_nLastCount, 3);
    EXPECT_EQ(app.dlg.m_bBusy, 0);
    ExpectErrorShown(app.window.trayCalls, "Нет связи с сервером pop.example.org");
    EXPECT_EQ(app.dlg.Monitor().First().shown, 3) << "the mail state beneath is kept";
    EXPECT_TRUE(app.desktop.calls.empty());

    // The next check that gets through shows the state as it stands again: here the same
    // count, which changes nothing else.
    app.pop.reachable = true;
    app.pop.SetMessageCount(3);
    app.dlg.m_settings.m_nPortPOP = 110;
    app.window.trayCalls.clear();
    app.dlg.RunCheck();
    ASSERT_EQ(app.window.trayCalls.size(), 1u);
    EXPECT_EQ(app.window.trayCalls[0].icon.state, shown.state);
    EXPECT_EQ(app.window.trayCalls[0].Tip(), shown.tip);
}

TEST_F(RunCheckTest, ARejectedPasswordIsReportedWithTheUserAndNeverShowsThePassword)
{
    app.dlg.m_nLastCount = 4;
    app.dlg.m_settings.m_strPass = "Wrong-Pa55";
    app.pop.SetMessageCount(9);
    app.dlg.RunCheck();

    const std::string journal = Journal();
    EXPECT_EQ(journal, PlainPasswordBlock() + kStamp +
                           "Unable login to POP-server as user\r\n-ERR [AUTH] Authentication failed.\r\n\r\n");
    EXPECT_EQ(journal.find("Wrong-Pa55"), std::string::npos);
    EXPECT_EQ(app.dlg.m_nLastCount, 4);
    EXPECT_EQ(app.dlg.m_bBusy, 0);
    ExpectErrorShown(app.window.trayCalls, "Сервер pop.example.org не принял имя или пароль");
    EXPECT_TRUE(app.desktop.calls.empty());
    EXPECT_EQ(app.pop.transcript.find("STAT"), std::string::npos) << "no count read after a refused password";
}

TEST_F(RunCheckTest, WithTheJournalClosedAFailureLeavesNoTraceAndMailIsStillAnnounced)
{
    app.dlg.CloseAndDeleteJournal(path);
    app.pop.reachable = false;
    app.dlg.RunCheck();
    EXPECT_EQ(app.dlg.m_bBusy, 0);
    EXPECT_FALSE(FileExists(path));

    app.pop.reachable = true;
    app.pop.SetMessageCount(2);
    app.window.trayCalls.clear();
    app.dlg.RunCheck();
    EXPECT_EQ(app.dlg.m_nLastCount, 2);
    ASSERT_EQ(app.window.trayCalls.size(), 1u);  // the new mail, and the error gone with it
    EXPECT_EQ(app.window.trayCalls[0].Tip(), MailTip(2));
    EXPECT_EQ(app.desktop.calls, NewMailEffects());
    EXPECT_FALSE(FileExists(path));
}

#ifndef _WIN32
// A headline longer than the journal's buffer makes the write reach the full device
// inside the check; the check still ends as usual.
TEST_F(RunCheckTest, AFailedJournalWriteDoesNotStopTheCheck)
{
    app.dlg.CloseAndDeleteJournal(path);
    app.dlg.m_settings.m_strLogFile = "/dev/full";
    ASSERT_TRUE(app.dlg.OpenJournal(JournalMode::Fresh));
    app.dlg.m_settings.m_strServer = std::string(5000, 'h');
    app.pop.reachable = false;
    app.dlg.RunCheck();
    EXPECT_EQ(app.dlg.m_bBusy, 0);
    EXPECT_TRUE(app.window.messageBoxes.empty());

    app.UseFakeMailbox();
    app.pop.reachable = true;
    app.pop.SetMessageCount(1);
    app.dlg.RunCheck();
    EXPECT_EQ(app.dlg.m_bBusy, 0);
    EXPECT_EQ(app.dlg.m_nLastCount, 1);
    EXPECT_EQ(app.desktop.calls, NewMailEffects());
    app.dlg.CloseJournal();  // not CloseAndDeleteJournal: that would unlink the device
}
#endif

// Without a connection factory the check talks plain TCP to the server.
class RunCheckOverTcp : public ::testing::Test {
protected:
    RunCheckOverTcp()
        : dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit,
                              CheckServices{platform::CreateTcpConnection, {}}, true})
    {
        dlg.Attach(window);
        dlg.m_settings.m_strServer = "127.0.0.1";
        dlg.m_settings.m_strUser = "user";
        dlg.m_settings.m_strPass = "secret";
        dlg.m_hMailIcon = IDR_MAIL_ICON;
        dlg.Tray().Add(window);
        window.trayCalls.clear();
        dlg.m_settings.m_strLogFile = path;
        dlg.OpenJournal(JournalMode::Fresh);
    }

    std::string Journal()
    {
        dlg.CloseJournal();
        return ReadFileBytes(path);
    }

    TempDir dir;
    std::string path = dir.File("quillbox.log");
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakeToolkit toolkit;
    FakeWindowHost window;
    CMainDlg dlg;
};

TEST_F(RunCheckOverTcp, CountsTheMailOfARealConnection)
{
    ScriptedServer server;
    server.Send("+OK ready\r\n")
        .ReadLine().Send("+OK\r\n")
        .ReadLine().Send("+OK logged in\r\n")
        .ReadLine().Send("+OK 2 640\r\n")
        .Stall();
    server.Start();
    dlg.m_settings.m_nPortPOP = server.Port();

    dlg.RunCheck();

    EXPECT_EQ(server.Received(), "USER user\r\nPASS secret\r\nSTAT\r\n");
    EXPECT_EQ(dlg.m_nLastCount, 2);
    EXPECT_EQ(dlg.m_bBusy, 0);
    ASSERT_EQ(window.trayCalls.size(), 1u);
    EXPECT_EQ(window.trayCalls[0].Tip(), MailTip(2));
    EXPECT_EQ(Journal(), NewMailBlock(2));
}

TEST_F(RunCheckOverTcp, AClosedPortIsReportedWithTheSystemsErrorNumber)
{
    std::uint16_t closedPort;
    {
        ScriptedServer probe;  // a port that was just free
        closedPort = probe.Port();
    }
    dlg.m_settings.m_nPortPOP = closedPort;
    dlg.RunCheck();
#ifdef _WIN32
    const int refused = 10061;
#else
    const int refused = 111;
#endif
    EXPECT_EQ(Journal(), kStamp + "Unable connect to POP-server 127.0.0.1 on port " + std::to_string(closedPort) +
                             "\r\nconnect() failed with error " + std::to_string(refused) + "\r\n\r\n");
    EXPECT_EQ(dlg.m_bBusy, 0);
    ExpectErrorShown(window.trayCalls, "Нет связи с сервером 127.0.0.1");
}

}  // namespace
