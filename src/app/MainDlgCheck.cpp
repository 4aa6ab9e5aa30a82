// The main window's side of a check: starting it, and carrying what it found into the
// tray record, the last count, the sound and the new-mail program.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/MainDlg.h"
#include "base/Cp1251.h"
#include "base/Format.h"
#include "base/Utf8.h"

namespace {

// Puts text into the record's tip field, the rest of the field cleared; a text longer
// than the field keeps what fits.
void SetTip(ui::NotifyIconData& record, const char* text)
{
    const std::size_t length = std::min(std::strlen(text), sizeof record.szTip - 1);
    std::memset(record.szTip, 0, sizeof record.szTip);
    std::memcpy(record.szTip, text, length);
}

}  // namespace

CMailboxCheck CMainDlg::NewCheck() const
{
    CheckServices services = m_services.check;
    services.files = &m_services.files;
    return CMailboxCheck(*this, MailboxState{m_nLastCount, m_bUidlRefused}, m_journal, services);
}

void CMainDlg::RunCheck()
{
    m_bBusy = 1;
    // The check works on a copy of the settings: a change saved meanwhile counts from the
    // next check on.
    m_checks.Start(std::make_shared<CMailboxCheck>(NewCheck()),
                   {[this](const CheckResult& soFar) { OnNewMail(soFar); },
                    [this](const CheckResult& result) { OnCheckDone(result); }});
}

void CMainDlg::WatchMailboxes() {}

void CMainDlg::ForwardNewMessages(CPopSession& pop, int count) { NewCheck().ForwardNewMessages(pop, count); }

void CMainDlg::OnNewMail(const CheckResult& soFar)
{
    // The tooltip shows the total count (the journal line the change); counting by ids,
    // the messages that arrived since the user last looked.
    if (soFar.byIds)
        m_nNewMail += soFar.arrived;
    const int shown = soFar.byIds ? m_nNewMail : soFar.count;
    char tip[64];
    std::snprintf(tip, sizeof tip, "%s%d)  ", W1251("Получена новая почта (").c_str(), shown);
    m_nid.hIcon = m_hMailIcon;
    SetTip(m_nid, tip);
    // The check has logged in: whatever kept it from the server is over.
    m_strTrayError.clear();
    ShowTrayRecord();
}

void CMainDlg::ShowTrayRecord()
{
    if (m_strTrayError.empty()) {
        m_pWnd->NotifyIcon(ui::TrayMessage::Modify, m_nid);
        return;
    }
    ui::NotifyIconData shown = m_nid;
    shown.hIcon = m_pWnd->LoadIconResource(IDR_ERROR_ICON);
    SetTip(shown, m_strTrayError.c_str());
    m_pWnd->NotifyIcon(ui::TrayMessage::Modify, shown);
}

void CMainDlg::SetTrayError(const std::string& line)
{
    const bool turning = m_strTrayError.empty();
    if (line == m_strTrayError)
        return;
    m_strTrayError = line.substr(0, ui::TRAY_TIP_SIZE - 1);
    ShowTrayRecord();
    if (!turning || m_bNotify == 0)
        return;
    ui::NotifyIconData note = m_nid;
    note.uFlags = ui::TRAY_INFO_VALID;
    note.infoTitle = "Quillbox";
    note.info = FitUtf16Units(Cp1251ToUtf8(m_strTrayError), ui::TRAY_INFO_TEXT_UNITS);
    note.dwInfoFlags = ui::TRAY_INFO_ICON_ERROR;
    m_pWnd->NotifyIcon(ui::TrayMessage::Modify, note);
}

void CMainDlg::ClearTrayError()
{
    if (m_strTrayError.empty())
        return;
    m_strTrayError.clear();
    ShowTrayRecord();
}

void CMainDlg::NotifyNewMail(const CheckResult& result)
{
    const int shown = result.byIds ? m_nNewMail : result.count;
    ui::NotifyIconData note = m_nid;
    note.uFlags = ui::TRAY_INFO_VALID;
    note.infoTitle = "Quillbox";
    // The tooltip's line, then the sender and subject of each message named, a line each;
    // what is not named is counted.
    std::string lines = Cp1251ToUtf8(StrFormat("%s%d)", W1251("Получена новая почта (").c_str(), shown));
    for (const MailSummary& summary : result.summaries) {
        const std::string sender = summary.sender.empty() ? "?" : summary.sender;
        lines += "\n" + sender + (summary.subject.empty() ? "" : ": " + summary.subject);
    }
    const int unnamed = result.arrived - static_cast<int>(result.summaries.size());
    if (!result.summaries.empty() && unnamed > 0)
        lines += "\n" + Cp1251ToUtf8(StrFormat("%s%d", W1251("и ещё ").c_str(), unnamed));
    note.info = FitUtf16Units(lines, ui::TRAY_INFO_TEXT_UNITS);
    note.dwInfoFlags = ui::TRAY_INFO_ICON_INFO;
    m_pWnd->NotifyIcon(ui::TrayMessage::Modify, note);
}

void CMainDlg::RetryLockedPassword()
{
    if (!m_store.SecretOpens(KEY_PASS))
        return;
    m_strPass = m_store.ReadSecret(KEY_PASS);
    m_bPasswordLocked = false;
    ClearTrayError();
}

void CMainDlg::AcknowledgeNewMail()
{
    m_nNewMail = 0;
    m_nid.hIcon = m_pWnd->LoadIconResource(IDR_NORMAL_ICON);
    SetTip(m_nid, W1251("Проверка почты (Писем нет) ").c_str());
    ShowTrayRecord();
    // The notification has been seen too.
    ui::NotifyIconData gone = m_nid;
    gone.uFlags = ui::TRAY_INFO_VALID;
    m_pWnd->NotifyIcon(ui::TrayMessage::Modify, gone);
}

void CMainDlg::OnCheckDone(const CheckResult& result)
{
    m_bUidlRefused = result.uidlRefused;
    switch (result.outcome) {
    case CheckOutcome::NotConnected:
        m_bBusy = 0;
        SetTrayError(result.failure.compare(0, 10, "TLS failed") == 0
                         ? W1251("Не удалось защитить связь с сервером ") + m_strServer
                         : W1251("Нет связи с сервером ") + m_strServer);
        return;
    case CheckOutcome::NotLoggedIn:
        m_bBusy = 0;
        SetTrayError(W1251("Сервер ") + m_strServer + W1251(" не принял имя или пароль"));
        return;
    case CheckOutcome::NotTracked:
        m_bBusy = 0;
        SetTrayError(W1251("Не удалось проверить почту на сервере ") + m_strServer + W1251(" (см. журнал)"));
        return;
    default:
        break;
    }
    // Logged in: an error of the last check is over, unless this one's pass failed.
    if (result.forwardFailed)
        SetTrayError(W1251("Не удалось переслать почту через ") + m_strServerSmtp);
    else
        ClearTrayError();
    switch (result.outcome) {
    case CheckOutcome::Unchanged:
        if (result.byIds)
            m_nLastCount = result.count;  // messages deleted elsewhere are no news
        m_bBusy = 0;
        return;
    case CheckOutcome::Empty:
        // Also when the tray shows the idle state already.
        m_nid.hIcon = m_pWnd->LoadIconResource(IDR_NORMAL_ICON);
        SetTip(m_nid, W1251("Проверка почты (Писем нет) ").c_str());
        ShowTrayRecord();
        m_nLastCount = 0;
        m_nNewMail = 0;
        m_bBusy = 0;
        return;
    case CheckOutcome::Changed:
        m_nLastCount = result.count;
        m_bBusy = 0;
        if (m_bNotify != 0 && result.arrived > 0)
            NotifyNewMail(result);
        m_services.desktop.PlaySoundFile(m_strSound);  // also with an empty name: the default sound
        if (!m_strShedprog.empty())
            m_services.desktop.ShellOpen(m_strShedprog, platform::SHOW_NORMAL);
        return;
    default:
        return;
    }
}
