#include "app/TrayApp.h"

#include <cstdlib>

#include "app/MainDlg.h"

void CTrayApp::SetRegistryKey(const std::string& company)
{
    m_profile = m_services.openProfile(company, m_services.applicationName);
    m_secrets = m_services.openSecrets(company, m_services.applicationName);
}

bool CTrayApp::InitInstance()
{
    // The three-dimensional look of the dialogs is the toolkit's own today.
    SetRegistryKey(PROFILE_COMPANY);
    if (!m_profile || !m_secrets)
        return false;

    CMainDlg dlg(MainDlgServices{m_services.clock, m_services.desktop, m_services.sockets, *m_profile, *m_secrets,
                                 m_services.files, m_services.toolkit,
                                 CheckServices{m_services.connect, m_services.secure}});
    m_services.toolkit.DoModal(dlg, nullptr);
    // The window is gone and the journal deleted; a check left running holds only what
    // it owns, but the program's own objects are about to go: end without them.
    if (dlg.ChecksLeftRunning())
        std::_Exit(0);
    return false;
}
