// The main window's settings: read at start-up, written on Save, and the settings sheet
// ("Настройки"), whose saved values are applied at once.
#include "app/MainDlg.h"
#include "base/Format.h"
#include "settings/ConfigSheet.h"
#include "text/Texts.h"

void CMainDlg::LoadSettings()
{
    m_settings = m_store.Read();
    ReportJournalFailure(m_journal->AtStartUp(m_settings.m_bWriteLog, m_settings.m_strLogFile));
    m_monitor.WatchMailboxes(m_store.ReadMailboxes());
}

void CMainDlg::WatchMailboxes(std::vector<MailboxSettings> further)
{
    m_monitor.WatchMailboxes(std::move(further));
    if (m_pWnd != nullptr)
        SetCheckTimers();
}

void CMainDlg::SaveSettings() { m_store.Write(m_settings); }

void CMainDlg::OnSignInNow(const SignInAsked& asked)
{
    const SignInSetting setting = SignInOf(asked);
    if (!SignsInWithProvider(setting.way))
        return;
    ui::Toolkit& toolkit = m_services.toolkit;
    m_signIns.Start(setting, [&toolkit](bool signedIn, const std::string& text) {
        toolkit.MessageBox(text, "Quillbox", ui::MSGBOX_OK | (signedIn ? ui::MSGBOX_ICONINFORMATION : ui::MSGBOX_ICONWARNING));
    });
}

void CMainDlg::ShowSettings()
{
    CConfigSheet sheet(Text(TXT_SHEET_CAPTION), nullptr, 0, m_store);
    const SignInAction signIn = [this](const SignInAsked& asked) { OnSignInNow(asked); };
    sheet.m_connPage.m_onSignIn = signIn;
    sheet.m_sendPage.m_onSignIn = signIn;
    sheet.m_mailboxesPage.m_onSignIn = signIn;
    sheet.SetTester(&m_monitor);
    // Start at login shows as the desktop has it now; Save changes it only when the user did.
    platform::StartAtLogin* const login = m_services.startAtLogin;
    const int startedAtLogin = login != nullptr && login->IsEnabled() ? 1 : 0;
    sheet.m_addoptPage.m_bStartAtLogin = startedAtLogin;
    if (sheet.DoModal(m_services.toolkit) == ui::ID_CANCEL)
        return;

    const int oldWriteLog = m_settings.m_bWriteLog;
    const std::string oldLogFile = m_settings.m_strLogFile;
    sheet.TakePages(m_settings);
    SaveSettings();
    m_monitor.SaveMailboxes(sheet.m_mailboxesPage.m_boxes);  // a password typed anew opens
    const int startAtLogin = sheet.m_addoptPage.m_bStartAtLogin;
    if (login != nullptr && (startAtLogin != 0) != (startedAtLogin != 0)) {
        std::string failure;
        if (!login->SetEnabled(startAtLogin != 0, failure))
            m_pWnd->MessageBox(StrFormat(Text(TXT_START_AT_LOGIN_FAILED).c_str(), failure.c_str()), "Quillbox",
                               ui::MSGBOX_ICONWARNING);
    }
    ReportJournalFailure(m_journal->AfterSettingsSaved(oldWriteLog, oldLogFile, m_settings.m_bWriteLog,
                                                       m_settings.m_strLogFile));

    // Replaces the running timers: the next timed check is one full interval away.
    SetCheckTimers();
}
