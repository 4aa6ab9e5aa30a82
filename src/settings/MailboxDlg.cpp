#include "settings/MailboxDlg.h"

#include "settings/SettingBinding.h"
#include "text/Texts.h"
#include "ui/DataExchange.h"
#include "ui/Window.h"

namespace {

// The page binds only a mailbox's own settings: a record of them with no shared ones.
MailSettings RecordOf(const MailboxSettings& box)
{
    MailSettings record;
    static_cast<MailboxSettings&>(record) = box;
    return record;
}

}  // namespace

CMailboxDlg::CMailboxDlg(const MailboxSettings& box)
    : m_strName(box.m_strName), m_bChecked(box.m_bChecked), m_bForwarded(box.m_bForwarded)
{
    MailSettings shown = RecordOf(box);
    CSettingsExchange x(shown, CSettingsExchange::Direction::ToPages);
    Bind(x);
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
        if (m_pWnd != nullptr && UpdateData(true) && HasServer())
            m_pWnd->EndDialog(ui::ID_OK);
        return true;
    }
    return CConncfgPage::OnCommand(id, notifyCode);
}

bool CMailboxDlg::HasServer()
{
    if (m_strPopServer.find_first_not_of(" \t") != std::string::npos)
        return true;
    // Refused as a value the exchange refuses: the message, then the edit focused.
    m_pWnd->MessageBox(Text(TXT_MAILBOX_NO_SERVER), std::string(), ui::MSGBOX_ICONWARNING);
    m_pWnd->SetFocusItem(IDC_POP_SERVER);
    m_pWnd->SelectItemText(IDC_POP_SERVER);
    return false;
}

void CMailboxDlg::TakeFields(MailboxSettings& box)
{
    MailSettings taken = RecordOf(box);
    CSettingsExchange x(taken, CSettingsExchange::Direction::FromPages);
    Bind(x);
    box = static_cast<const MailboxSettings&>(taken);  // its section stays
    box.m_strName = m_strName;
    box.m_bChecked = m_bChecked;
    box.m_bForwarded = m_bForwarded;
}
