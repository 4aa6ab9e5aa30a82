#pragma once
// A CMainDlg wired to fakes: the clock, desktop, sockets, profile, password protector,
// window and a POP3 server in memory. Tests reach the fakes through the members and the dialog as dlg.
//
//   TestMainDlg app;
//   app.pop.SetMessageCount(3);
//   app.dlg.RunCheck();
//   EXPECT_EQ(app.window.trayCalls.size(), 1u);
#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakePopServer.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeWindowHost.h"

struct TestMainDlg {
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakePopServer pop;
    FakeWindowHost window;
    CMainDlg dlg;

    TestMainDlg() : dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, pop.Factory()}) { dlg.Attach(window); }

    // The notification state as start-up leaves it: idle icon and tooltip in the tray
    // record, the new-mail icon loaded, no count seen, no check running.
    void StartIdle();
    // The settings of a mailbox that the fake server accepts.
    void UseFakeMailbox();
};
