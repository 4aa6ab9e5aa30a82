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
    dlg.m_nid = ui::NotifyIconData{};
    dlg.m_nid.cbSize = NOTIFY_ICON_RECORD_SIZE;
    dlg.m_nid.hWnd = window.handle;
    dlg.m_nid.uID = ID_TRAYICON;
    dlg.m_nid.uFlags = ui::TRAY_MESSAGE_VALID | ui::TRAY_ICON_VALID | ui::TRAY_TIP_VALID;
    dlg.m_nid.uCallbackMessage = WM_TRAYNOTIFY;
    dlg.m_nid.hIcon = IDR_NORMAL_ICON;
    dlg.m_nid.szTip = "Проверка почты (Писем нет) ";
    dlg.m_hMailIcon = IDR_MAIL_ICON;
}

void TestMainDlg::UseFakeMailbox()
{
    dlg.m_strServer = kPopHost;
    dlg.m_nPortPOP = kPopPort;
    dlg.m_strUser = pop.user;
    dlg.m_strPass = pop.pass;
}
