// The tray menu's "Настройки": the settings sheet, and on Save the new values applied.
#include "app/MainDlg.h"
#include "base/Cp1251.h"
#include "settings/ConfigSheet.h"

void CMainDlg::ShowSettings()
{
    CConfigSheet sheet(W1251("Настройки"), nullptr, 0, m_services.profile, m_services.secrets);
    if (sheet.DoModal(m_services.toolkit) == ui::ID_CANCEL)
        return;

    const CConncfgPage& conn = sheet.m_connPage;
    const CSendcfgPage& send = sheet.m_sendPage;
    const CAddoptPage& addopt = sheet.m_addoptPage;
    m_strServer = conn.m_strPopServer;
    m_strUser = conn.m_strPopUser;
    m_strPass = conn.m_strPopPass;
    m_nPortPOP = conn.m_nPopPort;
    m_nTimeout = conn.m_nInterval * 1000u;  // the page keeps this within 32 bits
    m_strServerSmtp = send.m_strSmtpServer;
    m_nPortSmtp = static_cast<std::uint16_t>(send.m_nSmtpPort);  // -1 is stored as 65535
    m_bForward = send.m_bAutoForward;
    m_strForwardAddress = send.m_strForwardTo;
    m_bPager = send.m_bPagerForward;
    m_strPagerAddress = send.m_strPagerTo;
    m_strPagerId = send.m_strPagerSubject;
    m_strSound = addopt.m_strSoundFile;
    m_strCommand = addopt.m_strClickProgram;
    m_strShedprog = addopt.m_strMailProgram;
    m_nSecurityPOP = conn.m_nPopSecurity;
    m_strFingerprintPOP = conn.m_strPopFingerprint;
    m_nSecuritySmtp = send.m_nSmtpSecurity;
    m_strUserSmtp = send.m_strSmtpUser;
    m_strPassSmtp = send.m_strSmtpPass;
    m_strFingerprintSmtp = send.m_strSmtpFingerprint;

    // Byte for byte: a path that differs only in letter case is another journal.
    const bool journalChanged = addopt.m_bLogEnabled != m_bWriteLog || addopt.m_strLogPath != m_strLogFile;
    const std::string oldLogFile = m_strLogFile;
    m_bWriteLog = addopt.m_bLogEnabled;
    m_strLogFile = addopt.m_strLogPath;

    SaveSettings();

    if (journalChanged) {
        CloseAndDeleteJournal(oldLogFile);
        if (m_bWriteLog != 0)
            OpenJournal(platform::JournalMode::Exclusive);  // an empty path fails and says so
    }

    // Replaces the running timer: the next timed check is one full interval away.
    m_pWnd->SetTimer(TIMER_CHECK, m_nTimeout);
}
