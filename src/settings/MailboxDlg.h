#pragma once
// The dialog "Почтовый ящик" of a further mailbox: its name, the fields of the "Проверка"
// page with the page's exchange, refusals, encryption choice and buttons (its controls
// have the page's ids), whether the mailbox is checked and its new mail forwarded, and
// its own sound, program and notifications of new mail, each as for all mailboxes unless
// chosen otherwise. OK takes the fields once every one is accepted, and a server is named
// (a mailbox is known by it); Cancel takes none.
#include <cstdint>
#include <string>

#include "settings/ConncfgPage.h"
#include "settings/MailSettings.h"
#include "ui/ComboBox.h"

constexpr int IDD_MAILBOX = 142;
constexpr int IDC_MAILBOX_NAME = 1027;
constexpr int IDC_MAILBOX_CHECKED = 1028;
constexpr int IDC_MAILBOX_FORWARDED = 1029;
constexpr int IDC_MAILBOX_OWN_SOUND = 1050;  // the choice; its file's edit and browse button below it
constexpr int IDC_MAILBOX_SOUND = 1051;
constexpr int IDC_MAILBOX_BROWSE_SOUND = 1052;
constexpr int IDC_MAILBOX_OWN_SHEDPROG = 1053;  // the same for the program of new mail
constexpr int IDC_MAILBOX_SHEDPROG = 1054;
constexpr int IDC_MAILBOX_BROWSE_SHEDPROG = 1055;
constexpr int IDC_MAILBOX_OWN_NOTIFY = 1056;

class CMailboxDlg : public CConncfgPage {
public:
    // The fields show box.
    explicit CMailboxDlg(const MailboxSettings& box);

    const ui::DialogTemplate& Template() const override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;
    void OnDestroy() override;
    // The fields into box, as the page's exchange takes them; its section stays.
    void TakeFields(MailboxSettings& box);

    // A file's edit and its browse button are enabled while its choice is "its own".
    void UpdateOwnControls();

    std::string m_strName;
    int m_bChecked = 0;
    int m_bForwarded = 0;
    std::uint32_t m_nOwnSound = AS_FOR_ALL_MAILBOXES;
    std::string m_strOwnSound;
    std::uint32_t m_nOwnShedprog = AS_FOR_ALL_MAILBOXES;
    std::string m_strOwnShedprog;
    std::uint32_t m_nOwnNotify = AS_FOR_ALL_MAILBOXES;

private:
    ui::CComboBox m_ownSound;
    ui::CComboBox m_ownShedprog;
    ui::CComboBox m_ownNotify;
};
