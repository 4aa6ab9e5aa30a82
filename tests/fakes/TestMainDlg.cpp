/*
 * Wires the dialog to the fakes and brings it into known states. The constructor makes the POP3
 * server reachable and attaches the window. StartIdle and UseFakeMailbox then write the dialog's
 * fields directly, so a test calls whichever it needs before acting.
 */
#include "fakes/TestMainDlg.h"

namespace {

MainDlgServices WithStartAtLogin(MainDlgServices services, platform::StartAtLogin& startAtLogin)
{
    services.startAtLogin = &startAtLogin;
    return services;
}

}  // namespace

TestMainDlg::TestMainDlg()
    : dlg(WithStartAtLogin(MainDlgServices{clock, desktop, sockets, profile, secrets, files, toolkit,
                                           CheckServices{network.Factory(), {}}, true},
                           startAtLogin))
{
    network.Listen(kPopHost, kPopPort, pop.Factory());
    dlg.Attach(window);
}

void TestMainDlg::StartIdle()
{
    dlg.m_bBusy = 0;
    dlg.m_nLastCount = 0;
    dlg.Tray().Add(window);
    dlg.m_hMailIcon = IDR_MAIL_ICON;
    // Cleared last, because adding the tray icon above is itself recorded.
    window.trayCalls.clear();
    window.events.clear();
}

void TestMainDlg::UseFakeMailbox()
{
    dlg.m_settings.m_strServer = kPopHost;
    dlg.m_settings.m_nPortPOP = kPopPort;
    dlg.m_settings.m_strUser = pop.user;
    dlg.m_settings.m_strPass = pop.pass;
}
