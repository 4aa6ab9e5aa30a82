/*
 * Edits one mailbox through members of its own: the constructor fills them from the record, an
 * accepted OK reads the controls into them, and TakeFields, called after the dialog closes, copies
 * them out. The caller's record stays unchanged until then.
 */
#include "settings/MailboxDlg.h"

#include "settings/SettingsExchange.h"
#include "ui/DataExchange.h"
#include "ui/Window.h"

CMailboxDlg::CMailboxDlg(const MailboxSettings& box)
    : m_strName(box.m_strName), m_bChecked(box.m_bChecked), m_bForwarded(box.m_bForwarded)
{
    // The exchange works on a mutable record, so the const box is copied for it.
    MailboxSettings shown = box;
    CSettingsExchange x(shown, CSettingsExchange::Direction::ToPages);
    ExchangeSettings(x);
}

void CMailboxDlg::DoDataExchange(ui::CDataExchange& dx)
{
    ui::DDX_Text(dx, IDC_MAILBOX_NAME, m_strName);
    CConncfgPage::DoDataExchange(dx);
    ui::DDX_Check(dx, IDC_MAILBOX_CHECKED, m_bChecked);
    ui::DDX_Check(dx, IDC_MAILBOX_FORWARDED, m_bForwarded);
}

bool CMailboxDlg::OnCommand(int id, int notifyCode)
{
    if (id == ui::ID_OK) {
        // A refused value keeps the dialog open with its control focused.
        if (m_pWnd != nullptr && UpdateData(true))
            m_pWnd->EndDialog(ui::ID_OK);
        return true;
    }
    return CConncfgPage::OnCommand(id, notifyCode);
}

void CMailboxDlg::TakeFields(MailboxSettings& box)
{
    CSettingsExchange x(box, CSettingsExchange::Direction::FromPages);
    ExchangeSettings(x);
    box.m_strName = m_strName;
    box.m_bChecked = m_bChecked;
    box.m_bForwarded = m_bForwarded;
}
