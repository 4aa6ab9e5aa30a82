#pragma once
// The sheet's fourth page, "Ящики": the further mailboxes, a row each (name, server, user
// and whether it is checked; never a password), and the buttons that add, change and
// remove one; a double click on a row changes it. A mailbox is edited in CMailboxDlg.
// The page only holds the mailboxes: Save stores them (CMainDlg::ShowSettings).
#include <vector>

#include "settings/ConnectionTester.h"
#include "settings/MailSettings.h"
#include "ui/ListCtrl.h"
#include "settings/SignInChoice.h"
#include "ui/PropertySheet.h"

constexpr int IDD_MAILBOXES = 141;
constexpr int IDC_MAILBOX_LIST = 1023;
constexpr int IDC_MAILBOX_ADD = 1024;
constexpr int IDC_MAILBOX_CHANGE = 1025;
constexpr int IDC_MAILBOX_REMOVE = 1026;

class CMailboxesPage : public ui::CPropertyPage {
public:
    const ui::DialogTemplate& Template() const override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;
    bool OnNotify(int id, int code) override;
    void OnDestroy() override;

    void OnAdd();
    void OnChange();  // the selected mailbox
    void OnRemove();  // the selected mailbox

    std::vector<MailboxSettings> m_boxes;  // in the list's order
    MailboxSettings m_newBox;              // what a mailbox added starts as
    SignInAction m_onSignIn;               // a mailbox dialog's "Войти…"
    // Where the mailbox dialog's "Проверить соединение" tries a connection; none: it is grey.
    ConnectionTester* m_pTester = nullptr;

private:
    // The list's row shows mailbox row of m_boxes; the row after the last is added.
    void ShowRow(int row);
    // Изменить and Удалить need a selected row; Добавить, room for one more mailbox.
    void EnableButtons();

    ui::CListCtrl m_list;
};
