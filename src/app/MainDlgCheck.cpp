// The main window's side of a check: starting it, and carrying what it found into the
// tray record, the last count, the sound and the new-mail program.
#include <algorithm>

#include "app/CheckFailureWording.h"
#include "app/MainDlg.h"
#include "base/Format.h"
#include "base/Utf8.h"
#include "text/Texts.h"

namespace {

// Puts text into the record's tip; a text longer than the tip keeps what fits.
void SetTip(ui::NotifyIconData& record, const std::string& text)
{
    record.szTip = CutToUtf16Units(text, ui::TRAY_TIP_UNITS);
}

}  // namespace

CMainDlg::MailboxView CMainDlg::View(std::size_t mailbox)
{
    if (mailbox == 0)
        return {m_bBusy, m_nLastCount, m_nNewMail, m_nShownMail, m_bUidlRefused, m_bPasswordLocked, m_strTrayError};
    MailboxWatch& w = m_watches[mailbox - 1];
    return {w.busy, w.lastCount, w.newMail, w.shown, w.uidlRefused, w.passwordLocked, w.error};
}

MailSettings CMainDlg::SettingsOf(std::size_t mailbox) const
{
    return mailbox == 0 ? static_cast<const MailSettings&>(*this) : SettingsOfMailbox(*this, m_boxes[mailbox - 1]);
}

std::string CMainDlg::NameOf(std::size_t mailbox) const
{
    const MailSettings& box = mailbox == 0 ? static_cast<const MailSettings&>(*this) : m_boxes[mailbox - 1];
    if (mailbox != 0 && !m_boxes[mailbox - 1].m_strName.empty())
        return m_boxes[mailbox - 1].m_strName;
    return box.m_strUser + "@" + box.m_strServer;
}

std::optional<std::size_t> CMainDlg::MailboxOfWatch(unsigned id) const
{
    if (id == 0)
        return 0;
    for (std::size_t i = 0; i < m_watches.size(); ++i)
        if (m_watches[i].id == id)
            return i + 1;
    return std::nullopt;
}

bool CMainDlg::IsCheckGateOpen(std::size_t mailbox) const
{
    if (mailbox == 0)
        return !m_bBusy && !m_strServer.empty() && !m_strUser.empty() && !m_strPass.empty();
    const MailboxSettings& box = m_boxes[mailbox - 1];
    const MailboxWatch& w = m_watches[mailbox - 1];
    return !w.busy && !w.passwordLocked && box.m_bChecked != 0 && !box.m_strServer.empty() &&
           !box.m_strUser.empty() && !box.m_strPass.empty();
}

bool CMainDlg::IsCountingByIds(std::size_t mailbox) const
{
    if (mailbox == 0)
        return m_bUidl != 0 && !m_bUidlRefused;
    return m_boxes[mailbox - 1].m_bUidl != 0 && !m_watches[mailbox - 1].uidlRefused;
}

bool CMainDlg::IsMailWaiting() const
{
    if (IsCountingByIds(0) ? m_nNewMail != 0 : m_nLastCount != 0)
        return true;
    for (std::size_t i = 1; i < Mailboxes(); ++i)
        if (IsCountingByIds(i) ? m_watches[i - 1].newMail != 0 : m_watches[i - 1].lastCount != 0)
            return true;
    return false;
}

CMailboxCheck CMainDlg::NewCheck(std::size_t mailbox) const
{
    CheckServices services = m_services.check;
    services.files = &m_services.files;
    const MailboxState state = mailbox == 0
                                   ? MailboxState{m_nLastCount, m_bUidlRefused}
                                   : MailboxState{m_watches[mailbox - 1].lastCount, m_watches[mailbox - 1].uidlRefused};
    CMailboxCheck check(SettingsOf(mailbox), state, m_journal, services, m_checkRun);
    if (mailbox != 0)
        check.NameInJournal(NameOf(mailbox));
    return check;
}

void CMainDlg::RunMailboxCheck(std::size_t mailbox)
{
    View(mailbox).busy = 1;
    const unsigned watch = mailbox == 0 ? 0 : m_watches[mailbox - 1].id;
    // The check works on a copy of the settings: a change saved meanwhile counts from the
    // next check on. Its reports find their mailbox by its watch, which a save may have
    // moved or ended.
    const auto to = [this, watch](auto report) {
        return [this, watch, report](const CheckResult& result) {
            if (const std::optional<std::size_t> mailbox = MailboxOfWatch(watch))
                (this->*report)(result, *mailbox);
        };
    };
    m_checks.Start(std::make_shared<CMailboxCheck>(NewCheck(mailbox)),
                   {to(&CMainDlg::OnNewMail), to(&CMainDlg::OnCheckDone)});
}

void CMainDlg::RunAllChecks()
{
    for (std::size_t i = 0; i < Mailboxes(); ++i)
        if (IsCheckGateOpen(i))
            RunMailboxCheck(i);
}

void CMainDlg::WatchMailboxes()
{
    std::vector<MailboxWatch> watches;
    for (const MailboxSettings& box : m_boxes) {
        const std::string identity = box.m_strSection + "\n" + box.m_strServer + ":" +
                                     std::to_string(box.m_nPortPOP) + "\n" + box.m_strUser;
        MailboxWatch watch;
        // A mailbox whose server and login stayed the same keeps what its checks found,
        // and a check of it still running reports to it.
        const auto same = std::find_if(m_watches.begin(), m_watches.end(),
                                       [&](const MailboxWatch& w) { return w.identity == identity; });
        if (same != m_watches.end()) {
            watch = *same;
        } else {
            watch.id = ++m_nLastWatchId;
            watch.identity = identity;
        }
        watch.passwordLocked = !m_store.SecretOpens(KEY_PASS, box.m_strSection);
        watches.push_back(watch);
    }
    const std::size_t before = m_watches.size();
    m_watches = std::move(watches);
    // One mailbox before and after: the tray and the timers are as they were.
    if (m_pWnd == nullptr || (before == 0 && m_watches.empty()))
        return;
    for (std::size_t i = 0; i < std::max(before, m_boxes.size()); ++i) {
        const unsigned timer = TIMER_MAILBOX_FIRST + static_cast<unsigned>(i);
        if (i < m_boxes.size() && m_boxes[i].m_bChecked != 0)
            m_pWnd->SetTimer(timer, m_boxes[i].m_nTimeout);
        else
            m_pWnd->KillTimer(timer);
    }
    const std::string& locked = Text(TXT_ERROR_PASSWORD_LOCKED);
    for (MailboxWatch& watch : m_watches)
        if (watch.passwordLocked)
            watch.error = locked;
        else if (watch.error == locked)
            watch.error.clear();
    ShowMailState();
}

void CMainDlg::ForwardNewMessages(CMailboxSession& pop, int count) { NewCheck().ForwardNewMessages(pop, count); }

void CMainDlg::OnNewMail(const CheckResult& soFar, std::size_t mailbox)
{
    // The tooltip shows the total count (the journal line the change); counting by ids,
    // the messages that arrived since the user last looked.
    MailboxView box = View(mailbox);
    if (soFar.byIds)
        box.newMail += soFar.arrived;
    box.shown = soFar.byIds ? box.newMail : soFar.count;
    // The check has logged in: whatever kept it from the server is over.
    box.error.clear();
    ShowMailState();
}

void CMainDlg::ShowMailState()
{
    int total = 0;
    std::string each;
    for (std::size_t i = 0; i < Mailboxes(); ++i) {
        const int shown = View(i).shown;
        total += shown;
        if (shown != 0)
            each += (each.empty() ? ": " : ", ") + NameOf(i) + " " + std::to_string(shown);
    }
    if (total == 0) {
        m_nid.hIcon = m_pWnd->LoadIconResource(IDR_NORMAL_ICON);
        SetTip(m_nid, Text(TXT_TIP_IDLE));
    } else {
        // One mailbox: the total alone, as the tooltip always had it.
        const std::string tip = StrFormat(CountedText(TXT_NEW_MAIL, total).c_str(), total) + each;
        const std::string alone = StrFormat(CountedText(TXT_TIP_NEW_MAIL, total).c_str(), total);
        m_nid.hIcon = m_hMailIcon;
        SetTip(m_nid, Mailboxes() > 1 && Utf16Units(tip) <= ui::TRAY_TIP_UNITS ? tip : alone);
    }
    ShowTrayRecord();
}

std::string CMainDlg::ShownError() const
{
    if (!m_strTrayError.empty())
        return m_strTrayError;
    for (std::size_t i = 1; i < Mailboxes(); ++i)
        if (!m_watches[i - 1].error.empty())
            return NameOf(i) + ": " + m_watches[i - 1].error;
    return "";
}

void CMainDlg::ShowTrayRecord()
{
    const std::string error = ShownError();
    if (error.empty()) {
        m_pWnd->NotifyIcon(ui::TrayMessage::Modify, m_nid);
        return;
    }
    ui::NotifyIconData shown = m_nid;
    shown.hIcon = m_pWnd->LoadIconResource(IDR_ERROR_ICON);
    SetTip(shown, error);
    m_pWnd->NotifyIcon(ui::TrayMessage::Modify, shown);
}

void CMainDlg::SetMailboxError(std::size_t mailbox, const std::string& line)
{
    std::string& error = View(mailbox).error;
    const bool turning = error.empty() && !line.empty();
    if (line == error)
        return;
    error = CutToUtf16Units(line, ui::TRAY_TIP_UNITS);
    ShowTrayRecord();
    if (!turning || m_bNotify == 0)
        return;
    ui::NotifyIconData note = m_nid;
    note.uFlags = ui::TRAY_INFO_VALID;
    note.infoTitle = "Quillbox";
    note.info = FitUtf16Units(mailbox == 0 ? error : NameOf(mailbox) + ": " + error, ui::TRAY_INFO_TEXT_UNITS);
    note.dwInfoFlags = ui::TRAY_INFO_ICON_ERROR;
    m_pWnd->NotifyIcon(ui::TrayMessage::Modify, note);
}

void CMainDlg::NotifyNewMail(const CheckResult& result, std::size_t mailbox)
{
    MailboxView box = View(mailbox);
    const int shown = result.byIds ? box.newMail : result.count;
    ui::NotifyIconData note = m_nid;
    note.uFlags = ui::TRAY_INFO_VALID;
    note.infoTitle = mailbox == 0 ? "Quillbox" : "Quillbox: " + NameOf(mailbox);
    // The tooltip's line, then the sender and subject of each message named, a line each;
    // what is not named is counted.
    std::string lines = StrFormat(CountedText(TXT_NEW_MAIL, shown).c_str(), shown);
    for (const MailSummary& summary : result.summaries) {
        const std::string sender = summary.sender.empty() ? "?" : summary.sender;
        lines += "\n" + sender + (summary.subject.empty() ? "" : ": " + summary.subject);
    }
    const int unnamed = result.arrived - static_cast<int>(result.summaries.size());
    if (!result.summaries.empty() && unnamed > 0)
        lines += "\n" + StrFormat(CountedText(TXT_NOTIFY_MORE, unnamed).c_str(), unnamed);
    note.infoTitle = FitUtf16Units(note.infoTitle, ui::TRAY_INFO_TITLE_UNITS);
    note.info = FitUtf16Units(lines, ui::TRAY_INFO_TEXT_UNITS);
    note.dwInfoFlags = ui::TRAY_INFO_ICON_INFO;
    m_pWnd->NotifyIcon(ui::TrayMessage::Modify, note);
}

void CMainDlg::RetryLockedPassword()
{
    if (m_bPasswordLocked && m_store.SecretOpens(KEY_PASS)) {
        m_strPass = m_store.ReadSecret(KEY_PASS);
        m_bPasswordLocked = false;
        ClearTrayError();
    }
    for (std::size_t i = 1; i < Mailboxes(); ++i) {
        MailboxSettings& box = m_boxes[i - 1];
        MailboxWatch& watch = m_watches[i - 1];
        if (watch.passwordLocked && m_store.SecretOpens(KEY_PASS, box.m_strSection)) {
            box.m_strPass = m_store.ReadSecret(KEY_PASS, box.m_strSection);
            watch.passwordLocked = false;
            SetMailboxError(i, "");
        }
    }
}

void CMainDlg::AcknowledgeNewMail()
{
    for (std::size_t i = 0; i < Mailboxes(); ++i) {
        if (!IsCountingByIds(i))
            continue;
        MailboxView box = View(i);
        box.newMail = 0;
        box.shown = 0;
    }
    ShowMailState();
    // The notification has been seen too.
    ui::NotifyIconData gone = m_nid;
    gone.uFlags = ui::TRAY_INFO_VALID;
    m_pWnd->NotifyIcon(ui::TrayMessage::Modify, gone);
}

void CMainDlg::OnCheckDone(const CheckResult& result, std::size_t mailbox)
{
    MailboxView box = View(mailbox);
    const MailSettings settings = SettingsOf(mailbox);
    box.uidlRefused = result.uidlRefused;
    switch (result.outcome) {
    case CheckOutcome::NotConnected:
    case CheckOutcome::NotLoggedIn:
    case CheckOutcome::NotTracked:
        box.busy = 0;
        SetMailboxError(mailbox, StrFormat(Text(CheckFailureWording(result)).c_str(), settings.m_strServer.c_str()));
        return;
    default:
        break;
    }
    // Logged in: an error of the last check is over, unless this one's pass failed.
    SetMailboxError(mailbox, result.forwardFailed ? StrFormat(Text(TXT_ERROR_FORWARD).c_str(), m_strServerSmtp.c_str())
                                                  : std::string());
    switch (result.outcome) {
    case CheckOutcome::Unchanged:
        if (result.byIds)
            box.lastCount = result.count;  // messages deleted elsewhere are no news
        box.busy = 0;
        return;
    case CheckOutcome::Empty:
        // Also when the tray shows the idle state already.
        box.lastCount = 0;
        box.newMail = 0;
        box.shown = 0;
        ShowMailState();
        box.busy = 0;
        return;
    case CheckOutcome::Changed:
        box.lastCount = result.count;
        box.busy = 0;
        if (m_bNotify != 0 && result.arrived > 0)
            NotifyNewMail(result, mailbox);
        m_services.desktop.PlaySoundFile(m_strSound);  // also with an empty name: the default sound
        if (!m_strShedprog.empty())
            m_services.desktop.ShellOpen(m_strShedprog, platform::SHOW_NORMAL);
        return;
    default:
        return;
    }
}
