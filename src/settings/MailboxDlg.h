#pragma once
// The dialog "Почтовый ящик" of a further mailbox: its name, the fields of the "Проверка"
// page with the page's exchange, refusals and encryption choice (its controls have the
// page's ids), and whether the mailbox is checked and its new mail forwarded. OK takes
// the fields once every one is accepted, and a server is named (a mailbox is known by
// it); Cancel takes none.
#include <string>

#include "settings/ConncfgPage.h"
#include "settings/MailSettings.h"

constexpr int IDD_MAILBOX = 142;
constexpr int IDC_MAILBOX_NAME = 1027;
constexpr int IDC_MAILBOX_CHECKED = 1028;
constexpr int IDC_MAILBOX_FORWARDED = 1029;

class CMailboxDlg : public CConncfgPage {
public:
    // The fields show box.
    explicit CMailboxDlg(const MailboxSettings& box);

    const ui::DialogTemplate& Template() const override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnCommand(int id, int notifyCode) override;
    // The fields into box, as the page's exchange takes them; its section stays.
    void TakeFields(MailboxSettings& box);

    std::string m_strName;
    int m_bChecked = 0;
    int m_bForwarded = 0;

private:
    // Whether the server's edit named one; if not, says so with the edit focused.
    bool HasServer();
};
