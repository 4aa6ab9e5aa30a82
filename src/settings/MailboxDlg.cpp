#include "settings/MailboxDlg.h"

#include "settings/BrowseFile.h"
#include "settings/SettingBinding.h"
#include "text/Texts.h"
#include "ui/DataExchange.h"
#include "ui/FileDialog.h"
#include "ui/Window.h"

namespace {

// The page binds only a mailbox's own settings: a record of them with no shared ones.
MailSettings RecordOf(const MailboxSettings& box)
{
    MailSettings record;
    static_cast<MailboxSettings&>(record) = box;
    return record;
}

// The items of a choice, in the order of their values (MailSettings.h).
void AddChoices(ui::CComboBox& combo, TextId own, TextId none)
{
    for (const TextId item : {TXT_AS_FOR_ALL_MAILBOXES, own, none})
        combo.AddString(Text(item));
}

}  // namespace

CMailboxDlg::CMailboxDlg(const MailboxSettings& box)
    : m_strName(box.m_strName),
      m_bChecked(box.m_bChecked),
      m_bForwarded(box.m_bForwarded),
      m_nOwnSound(box.m_nOwnSound),
      m_strOwnSound(box.m_strOwnSound),
      m_nOwnShedprog(box.m_nOwnShedprog),
      m_strOwnShedprog(box.m_strOwnShedprog),
      m_nOwnNotify(box.m_nOwnNotify)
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
    ui::DDX_CBChoice(dx, IDC_MAILBOX_OWN_SOUND, m_nOwnSound, OWN_CHOICES);
    ui::DDX_Text(dx, IDC_MAILBOX_SOUND, m_strOwnSound);
    ui::DDX_CBChoice(dx, IDC_MAILBOX_OWN_SHEDPROG, m_nOwnShedprog, OWN_CHOICES);
    ui::DDX_Text(dx, IDC_MAILBOX_SHEDPROG, m_strOwnShedprog);
    ui::DDX_CBChoice(dx, IDC_MAILBOX_OWN_NOTIFY, m_nOwnNotify, OWN_CHOICES);
}

bool CMailboxDlg::OnInitDialog()
{
    // The items first, so that filling the controls finds the ones to select.
    if (m_pWnd != nullptr) {
        m_ownSound.Attach(m_pWnd->GetComboBox(IDC_MAILBOX_OWN_SOUND));
        m_ownShedprog.Attach(m_pWnd->GetComboBox(IDC_MAILBOX_OWN_SHEDPROG));
        m_ownNotify.Attach(m_pWnd->GetComboBox(IDC_MAILBOX_OWN_NOTIFY));
    }
    AddChoices(m_ownSound, TXT_OWN_SOUND, TXT_NO_SOUND);
    AddChoices(m_ownShedprog, TXT_OWN_PROGRAM, TXT_NO_PROGRAM);
    AddChoices(m_ownNotify, TXT_NOTIFY_ON, TXT_NOTIFY_OFF);
    const bool result = CConncfgPage::OnInitDialog();
    UpdateOwnControls();
    return result;
}

bool CMailboxDlg::OnCommand(int id, int notifyCode)
{
    if (id == ui::ID_OK) {
        // A refused value keeps the dialog open with its control focused.
        if (m_pWnd != nullptr && UpdateData(true) && HasServer())
            m_pWnd->EndDialog(ui::ID_OK);
        return true;
    }
    if ((id == IDC_MAILBOX_OWN_SOUND || id == IDC_MAILBOX_OWN_SHEDPROG) && notifyCode == ui::COMBO_SELCHANGE) {
        UpdateOwnControls();
        return true;
    }
    if (id == IDC_MAILBOX_BROWSE_SOUND && notifyCode == ui::BUTTON_CLICKED) {
        BrowseForFile(m_pWnd, "wav", ui::FILE_PATHMUSTEXIST, Text(TXT_FILTER_WAVE), m_strOwnSound, IDC_MAILBOX_SOUND);
        return true;
    }
    if (id == IDC_MAILBOX_BROWSE_SHEDPROG && notifyCode == ui::BUTTON_CLICKED) {
        BrowseForFile(m_pWnd, "EXE", ui::FILE_PATHMUSTEXIST, Text(TXT_FILTER_PROGRAMS), m_strOwnShedprog,
                      IDC_MAILBOX_SHEDPROG);
        return true;
    }
    return CConncfgPage::OnCommand(id, notifyCode);
}

void CMailboxDlg::OnDestroy()
{
    m_ownSound.Attach(nullptr);
    m_ownShedprog.Attach(nullptr);
    m_ownNotify.Attach(nullptr);
    CConncfgPage::OnDestroy();
}

void CMailboxDlg::UpdateOwnControls()
{
    if (m_pWnd == nullptr)
        return;
    const bool ownSound = m_ownSound.GetCurSel() == static_cast<int>(OWN_CHOICE);
    m_pWnd->EnableItem(IDC_MAILBOX_SOUND, ownSound);
    m_pWnd->EnableItem(IDC_MAILBOX_BROWSE_SOUND, ownSound);
    const bool ownProgram = m_ownShedprog.GetCurSel() == static_cast<int>(OWN_CHOICE);
    m_pWnd->EnableItem(IDC_MAILBOX_SHEDPROG, ownProgram);
    m_pWnd->EnableItem(IDC_MAILBOX_BROWSE_SHEDPROG, ownProgram);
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
    box.m_nOwnSound = m_nOwnSound;
    box.m_strOwnSound = m_strOwnSound;
    box.m_nOwnShedprog = m_nOwnShedprog;
    box.m_strOwnShedprog = m_strOwnShedprog;
    box.m_nOwnNotify = m_nOwnNotify;
}
