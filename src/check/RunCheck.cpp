// One check of the POP3 mailbox: log in, read the message count, and turn a change of
// the count into the notification state, the journal block, the forwarding pass, the
// sound and the new-mail program.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/MainDlg.h"
#include "base/Cp1251.h"
#include "base/Format.h"
#include "mail/PopSession.h"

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

void CMainDlg::RunCheck()
{
    m_bBusy = 1;
    std::unique_ptr<platform::Connection> connection = m_services.connect ? m_services.connect() : nullptr;
    CPopSession pop(connection ? std::move(connection) : platform::CreateTcpConnection());
    pop.SetSecurity(m_nSecurityPOP, m_strFingerprintPOP);
    pop.SetTlsFactory(m_services.secure);

    if (!pop.Connect(m_strServer, static_cast<unsigned short>(m_nPortPOP))) {
        WriteLog(StrFormat("Unable connect to POP-server %s on port %d", m_strServer.c_str(),
                           static_cast<int>(m_nPortPOP)),
                 true);
        WriteLog(pop.GetError(), false);
        WriteLog("", false);
        m_bBusy = 0;
        return;
    }

    if (!pop.Login(m_strUser, m_strPass)) {
        pop.Close();
        WriteLog("Unable login to POP-server as " + m_strUser, true);
        WriteLog(pop.GetError(), false);
        WriteLog("", false);
        m_bBusy = 0;
        return;
    }

    const int count = pop.m_nCount;

    if (count == 0) {
        m_nid.hIcon = m_pWnd->LoadIconResource(IDR_NORMAL_ICON);
        SetTip(m_nid, W1251("Проверка почты (Писем нет) ").c_str());
        m_pWnd->NotifyIcon(ui::TrayMessage::Modify, m_nid);
        pop.Close();
        m_nLastCount = 0;
        m_bBusy = 0;
        return;
    }

    if (count == m_nLastCount) {
        pop.Close();
        m_bBusy = 0;
        return;
    }

    // The tooltip shows the total count, the journal line the change since the last
    // check. After a fall (messages removed elsewhere) that change is negative, and the
    // line says so as it is: any positive number would claim mail that may not exist.
    char tip[64];
    std::snprintf(tip, sizeof tip, "%s%d)  ", W1251("Получена новая почта (").c_str(), count);
    m_nid.hIcon = m_hMailIcon;
    SetTip(m_nid, tip);
    m_pWnd->NotifyIcon(ui::TrayMessage::Modify, m_nid);

    WriteLog(StrFormat("%s%d)", W1251("Получена новая почта (").c_str(), count - m_nLastCount), true);
    WriteLog("", false);

    // Runs over messages m_nLastCount + 1 to count: none after a fall.
    if (m_bForward || m_bPager)
        ForwardNewMessages(pop, count);

    m_nLastCount = count;
    m_bBusy = 0;
    pop.Close();

    m_services.desktop.PlaySoundFile(m_strSound);  // also with an empty name: the default sound
    if (!m_strShedprog.empty())
        m_services.desktop.ShellOpen(m_strShedprog, platform::SHOW_NORMAL);
}
