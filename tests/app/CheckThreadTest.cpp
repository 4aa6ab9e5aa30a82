// Checks on a thread of their own: the main window stays free while a server is silent,
// exit ends a waiting check at once, and nothing of a check reaches a window that is
// gone (run under ASan, a call that did would show as a use after free).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeNetwork.h"
#include "fakes/FakePopServer.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "fakes/FakeWindowHost.h"
#include "servers/ScriptedServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// What reached the tray besides the icon's removal at exit.
std::size_t ShownOrTold(const FakeWindowHost& window)
{
    return std::count_if(window.trayCalls.begin(), window.trayCalls.end(), [](const FakeWindowHost::TrayCall& call) {
        return call.kind != FakeWindowHost::TrayCall::Remove;
    });
}

class CheckThreadTest : public ::testing::Test {
protected:
    CheckThreadTest()
    {
        toolkit.runPostedAtOnce = false;  // posted calls wait for this thread's loop
        // Takes USER and never answers.
        silent.Send("+OK ready\r\n").ReadLine().Do([this](ScriptedServer&) { userSent = true; }).Stall();
        silent.Start();
        network.Listen("127.0.0.1", silent.Port(), platform::CreateTcpConnection);
        network.Listen("pop.example.org", 110, pop.Factory());
        dlg = std::make_unique<CMainDlg>(MainDlgServices{clock, desktop, sockets, profile, secrets,
                                                         platform::SystemFiles(), toolkit,
                                                         CheckServices{network.Factory(), {}}, false});
        dlg->Attach(window);
        dlg->m_settings.m_strUser = "user";
        dlg->m_settings.m_strPass = "secret";
        dlg->m_settings.m_strLogFile = "";
        dlg->m_hMailIcon = IDR_MAIL_ICON;
        dlg->Tray().Add(window);
        window.trayCalls.clear();
    }

    void UseSilentServer()
    {
        dlg->m_settings.m_strServer = "127.0.0.1";
        dlg->m_settings.m_nPortPOP = silent.Port();
    }

    // Runs what the checks posted until the window's check is over, at most timeoutMs.
    bool RunUntilDone(int timeoutMs)
    {
        const auto limit = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (dlg->m_bBusy != 0 && Clock::now() < limit)
            if (toolkit.WaitForPosted(50))
                toolkit.RunPosted();
        return dlg->m_bBusy == 0;
    }

    std::atomic<bool> userSent{false};
    ScriptedServer silent;
    FakePopServer pop;
    FakeNetwork network;
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakeToolkit toolkit;
    FakeWindowHost window;
    std::unique_ptr<CMainDlg> dlg;
};

}  // namespace

TEST_F(CheckThreadTest, TheWindowStaysFreeWhileAServerIsSilentAndExitEndsTheCheckAtOnce)
{
    UseSilentServer();
    const auto begin = Clock::now();
    dlg->RunCheck();
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(500)) << "RunCheck only starts the check";
    EXPECT_EQ(dlg->m_bBusy, 1);
    for (auto limit = Clock::now() + std::chrono::seconds(10); !userSent && Clock::now() < limit;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(userSent) << "the check is waiting for the reply to USER";

    // The gate holds while it waits: the timer skips, the menu opens at once.
    dlg->OnTimer(TIMER_CHECK);
    EXPECT_EQ(dlg->RunningChecks(), 1);
    window.menuAnswer = ID_TRAY_EXIT;
    dlg->OnTrayNotify(ID_TRAYICON, ui::TRAY_RIGHT_BUTTON_DOWN);
    ASSERT_EQ(window.menus.size(), 1u);
    EXPECT_EQ(window.endResults, std::vector<int>{0});

    const auto exitBegin = Clock::now();
    dlg->OnDestroy();
    EXPECT_LT(Clock::now() - exitBegin, std::chrono::seconds(2));
    EXPECT_FALSE(dlg->ChecksLeftRunning());
    toolkit.RunPosted();  // whatever the check still posted is dropped
    EXPECT_EQ(dlg->m_bBusy, 1);
    EXPECT_EQ(ShownOrTold(window), 0u);
}

TEST_F(CheckThreadTest, WhatACheckFindsReachesTheWindowThroughItsLoop)
{
    dlg->m_settings.m_strServer = "pop.example.org";
    dlg->m_settings.m_nPortPOP = 110;
    pop.SetMessageCount(2);
    dlg->RunCheck();
    ASSERT_TRUE(RunUntilDone(10000));
    EXPECT_EQ(dlg->m_nLastCount, 2);
    ASSERT_EQ(window.trayCalls.size(), 1u);
    EXPECT_EQ(window.trayCalls[0].Tip(), "Получена новая почта (2)  ");
    EXPECT_EQ(desktop.calls.size(), 1u);  // the sound; no program is set
    EXPECT_EQ(dlg->RunningChecks(), 0);
}

TEST_F(CheckThreadTest, ReportsLeftForAWindowThatIsGoneAreDropped)
{
    dlg->m_settings.m_strServer = "pop.example.org";
    dlg->m_settings.m_nPortPOP = 110;
    pop.SetMessageCount(3);
    dlg->RunCheck();
    ASSERT_TRUE(toolkit.WaitForPosted(10000));  // the count changed, and its call waits
    dlg->OnDestroy();
    dlg.reset();
    toolkit.RunPosted();
    EXPECT_EQ(ShownOrTold(window), 0u);
}

// "Проверить соединение" against a server that takes the connection and says nothing after
// USER: the window is free meanwhile, and exit cancels the trial at once; its report is
// dropped.
TEST_F(CheckThreadTest, ATrialWaitingOnASilentServerLeavesTheWindowFreeAndExitEndsIt)
{
    MailSettings tried;
    tried.m_strServer = "127.0.0.1";
    tried.m_nPortPOP = silent.Port();
    tried.m_strUser = "user";
    tried.m_strPass = "secret";
    int reports = 0;
    const auto begin = Clock::now();
    dlg->Monitor().TryConnection(tried, TrialTarget::Mailbox, [&reports](const TrialReport&) { ++reports; });
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(500)) << "the trial only starts";
    for (auto limit = Clock::now() + std::chrono::seconds(10); !userSent && Clock::now() < limit;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(userSent) << "the trial is waiting for the reply to USER";
    EXPECT_EQ(dlg->RunningChecks(), 0) << "a trial is no check";

    const auto exitBegin = Clock::now();
    dlg->OnDestroy();
    EXPECT_LT(Clock::now() - exitBegin, std::chrono::seconds(2));
    EXPECT_FALSE(dlg->ChecksLeftRunning());
    toolkit.RunPosted();
    EXPECT_EQ(reports, 0);
}
