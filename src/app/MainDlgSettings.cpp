// The main window's settings: read at start-up, written on Save, and the settings sheet
// ("Настройки"), whose saved values are applied at once.
#include "app/MainDlg.h"
#include "base/Format.h"
#include "settings/ConfigSheet.h"
#include "text/Texts.h"

void CMainDlg::LoadSettings()
{
    static_cast<MailSettings&>(*this) = m_store.Read();
    m_boxes = m_store.ReadMailboxes();
    ReportJournalFailure(m_journal->AtStartUp(m_bWriteLog, m_strLogFile));
    CheckPasswordOpens();
}

void CMainDlg::CheckPasswordOpens()
{
    m_bPasswordLocked = !m_store.SecretOpens(KEY_PASS);
    if (!m_bTrayAdded)
        return;
    if (m_bPasswordLocked)
        SetTrayError(Text(TXT_ERROR_PASSWORD_LOCKED));
    else if (m_strTrayError == Text(TXT_ERROR_PASSWORD_LOCKED))
        ClearTrayError();
}

void CMainDlg::SaveSettings() { m_store.Write(*this); }

void CMainDlg::ShowSettings()
{
    CConfigSheet sheet(Text(TXT_SHEET_CAPTION), nullptr, 0, m_store);
    // Start at login shows as the desktop has it now; Save changes it only when the user did.
    platform::StartAtLogin* const login = m_services.startAtLogin;
    const int startedAtLogin = login != nullptr && login->IsEnabled() ? 1 : 0;
    sheet.m_addoptPage.m_bStartAtLogin = startedAtLogin;
    if (sheet.DoModal(m_services.toolkit) == ui::ID_CANCEL)
        return;

    const int oldWriteLog = m_bWriteLog;
    const std::string oldLogFile = m_strLogFile;
    sheet.TakePages(*this);
    SaveSettings();
    std::vector<MailboxSettings>& boxes = sheet.m_mailboxesPage.m_boxes;
    m_store.WriteMailboxes(boxes);  // gives each new mailbox its section
    m_boxes = boxes;
    CheckPasswordOpens();  // a password typed anew opens
    const int startAtLogin = sheet.m_addoptPage.m_bStartAtLogin;
    if (login != nullptr && (startAtLogin != 0) != (startedAtLogin != 0)) {
        std::string failure;
        if (!login->SetEnabled(startAtLogin != 0, failure))
            m_pWnd->MessageBox(StrFormat(Text(TXT_START_AT_LOGIN_FAILED).c_str(), failure.c_str()), "Quillbox",
                               ui::MSGBOX_ICONWARNING);
    }
    ReportJournalFailure(m_journal->AfterSettingsSaved(oldWriteLog, oldLogFile, m_bWriteLog, m_strLogFile));

    // Replaces the running timer: the next timed check is one full interval away.
    m_pWnd->SetTimer(TIMER_CHECK, m_nTimeout);
    WatchMailboxes();
}
