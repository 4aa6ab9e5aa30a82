// The main window's side of a check: starting it, and carrying what it found into the
// tray record, the last count, the sound and the new-mail program.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/MainDlg.h"
#include "base/Cp1251.h"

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
    m_pWnd->NotifyIcon(ui::TrayMessage::Modify, m_nid);
}

void CMainDlg::AcknowledgeNewMail()
{
    m_nNewMail = 0;
    m_nid.hIcon = m_pWnd->LoadIconResource(IDR_NORMAL_ICON);
    SetTip(m_nid, W1251("Проверка почты (Писем нет) ").c_str());
    m_pWnd->NotifyIcon(ui::TrayMessage::Modify, m_nid);
}

void CMainDlg::OnCheckDone(const CheckResult& result)
{
    m_bUidlRefused = result.uidlRefused;
    switch (result.outcome) {
    case CheckOutcome::NotConnected:
    case CheckOutcome::NotLoggedIn:
    case CheckOutcome::NotTracked:
        m_bBusy = 0;
        return;
    case CheckOutcome::Unchanged:
        if (result.byIds)
            m_nLastCount = result.count;  // messages deleted elsewhere are no news
        m_bBusy = 0;
        return;
    case CheckOutcome::Empty:
        // Also when the tray shows the idle state already.
        m_nid.hIcon = m_pWnd->LoadIconResource(IDR_NORMAL_ICON);
        SetTip(m_nid, W1251("Проверка почты (Писем нет) ").c_str());
        m_pWnd->NotifyIcon(ui::TrayMessage::Modify, m_nid);
        m_nLastCount = 0;
        m_nNewMail = 0;
        m_bBusy = 0;
        return;
    case CheckOutcome::Changed:
        m_nLastCount = result.count;
        m_bBusy = 0;
        m_services.desktop.PlaySoundFile(m_strSound);  // also with an empty name: the default sound
        if (!m_strShedprog.empty())
            m_services.desktop.ShellOpen(m_strShedprog, platform::SHOW_NORMAL);
        return;
    }
}
