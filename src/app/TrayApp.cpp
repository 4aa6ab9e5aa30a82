#include "app/TrayApp.h"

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
                                 m_services.connect, m_services.toolkit});
    m_services.toolkit.DoModal(dlg, nullptr);
    return false;
}
