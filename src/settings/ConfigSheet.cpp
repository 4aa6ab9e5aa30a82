#include "settings/ConfigSheet.h"

#include <cstdint>

#include "base/Cp1251.h"
#include "settings/MailSettings.h"
#include "settings/SettingsStore.h"
#include "ui/Types.h"

CConfigSheet::CConfigSheet(const std::string& caption, ui::WindowHost* parent, int startPage,
                           platform::Profile& profile, platform::SecretProtector& secrets)
    : ui::CPropertySheet(caption, parent, startPage), m_profile(profile), m_secrets(secrets)
{
    AddPage(m_connPage);
    AddPage(m_sendPage);
    AddPage(m_addoptPage);

    m_dwSheetFlags |= ui::SHEET_NOAPPLYNOW;
    m_dwSheetFlags &= ~ui::SHEET_HASHELP;
    for (ui::CPropertyPage* page : {static_cast<ui::CPropertyPage*>(&m_connPage),
                                    static_cast<ui::CPropertyPage*>(&m_sendPage),
                                    static_cast<ui::CPropertyPage*>(&m_addoptPage)})
        page->m_dwPageFlags &= ~ui::PAGE_HASHELP;

    LoadPages();
}

bool CConfigSheet::OnInitDialog()
{
    const bool result = ui::CPropertySheet::OnInitDialog();
    if (Window() != nullptr) {
        Window()->SetButtonText(ui::ID_OK, W1251("Сохранить"));
        Window()->SetButtonText(ui::ID_CANCEL, W1251("Отмена"));
    }
    SetActivePage(0);
    return result;
}

void CConfigSheet::LoadPages()
{
    const MailSettings s = ReadMailSettings(m_profile, m_secrets);

    m_connPage.m_strPopServer = s.m_strServer;
    m_connPage.m_strPopUser = s.m_strUser;
    m_connPage.m_strPopPass = s.m_strPass;
    m_connPage.m_nPopPort = s.m_nPortPOP;
    m_connPage.m_nInterval = s.m_nTimeout / 1000;
    m_connPage.m_nPopSecurity = s.m_nSecurityPOP;
    m_connPage.m_strPopFingerprint = s.m_strFingerprintPOP;

    m_sendPage.m_strSmtpServer = s.m_strServerSmtp;
    m_sendPage.m_nSmtpPort = static_cast<std::int16_t>(s.m_nPortSmtp);  // 65535 shows as -1
    m_sendPage.m_bAutoForward = s.m_bForward;
    m_sendPage.m_strForwardTo = s.m_strForwardAddress;
    m_sendPage.m_bPagerForward = s.m_bPager;
    m_sendPage.m_strPagerTo = s.m_strPagerAddress;
    m_sendPage.m_strPagerSubject = s.m_strPagerId;
    m_sendPage.m_nSmtpSecurity = s.m_nSecuritySmtp;
    m_sendPage.m_strSmtpUser = s.m_strUserSmtp;
    m_sendPage.m_strSmtpPass = s.m_strPassSmtp;
    m_sendPage.m_strSmtpFingerprint = s.m_strFingerprintSmtp;

    m_addoptPage.m_strSoundFile = s.m_strSound;
    m_addoptPage.m_strClickProgram = s.m_strCommand;
    m_addoptPage.m_strMailProgram = s.m_strShedprog;
    m_addoptPage.m_bLogEnabled = s.m_bWriteLog;
    m_addoptPage.m_strLogPath = s.m_strLogFile;
}
