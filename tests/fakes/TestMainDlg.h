#pragma once
// A CMainDlg wired to fakes: clock, desktop, sockets, profile, password protector,
// toolkit and window, and a network on which a POP3 server in memory listens at kPopHost:kPopPort.
// Tests reach the fakes through the members and the dialog as dlg; a test that needs
// an SMTP peer lets it listen on network.
//
//   TestMainDlg app;
//   app.UseFakeMailbox();
//   app.pop.SetMessageCount(3);
//   app.dlg.RunCheck();
//   EXPECT_EQ(app.window.trayCalls.size(), 1u);
#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeNetwork.h"
#include "fakes/FakePopServer.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeStartAtLogin.h"
#include "fakes/FakeToolkit.h"
#include "fakes/FakeWindowHost.h"

struct TestMainDlg {
    static constexpr const char* kPopHost = "pop.example.org";
    static constexpr std::uint16_t kPopPort = 110;

    FakeClock clock;
    FakeFiles files;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakePopServer pop;
    FakeNetwork network;
    FakeToolkit toolkit;
    FakeWindowHost window;
    FakeStartAtLogin startAtLogin;
    CMainDlg dlg;

    TestMainDlg();

    // The notification state as start-up leaves it: the idle icon and tooltip in the tray
    // (not counted among the window's calls), the new-mail icon loaded, no count seen, no
    // check running.
    void StartIdle();
    // Server, port, user and password of the fake mailbox.
    void UseFakeMailbox();
};
