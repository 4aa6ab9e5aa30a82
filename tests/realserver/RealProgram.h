#pragma once
// The program's main window on the real network (real TCP and TLS), the rest of the
// machine fakes, for the tests against the real servers.
#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "fakes/FakeWindowHost.h"
#include "platform/Connection.h"
#include "platform/Files.h"
#include "platform/TextConverter.h"
#include "platform/Tls.h"

// Its checks run on threads of their own and their reports wait for the test to run
// them, unless checkOnCallersThread: then both happen at once on the caller's thread. Its
// tray icon is there, idle, as start-up leaves it.
struct RealProgram {
    explicit RealProgram(bool checkOnCallersThread = false, const platform::TextConverter* text = nullptr)
        : dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit,
                              CheckServices{platform::CreateTcpConnection, platform::CreateTlsConnection, nullptr,
                                            nullptr, text},
                              checkOnCallersThread})
    {
        toolkit.runPostedAtOnce = checkOnCallersThread;
        dlg.Attach(window);
        dlg.Tray().Add(window);
        window.trayCalls.clear();
    }

    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakeWindowHost window;
    FakeToolkit toolkit;
    CMainDlg dlg;
};
