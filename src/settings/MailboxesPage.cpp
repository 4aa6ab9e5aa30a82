#include "settings/MailboxesPage.h"

#include <iterator>

#include "settings/MailboxDlg.h"
#include "settings/SettingsTable.h"
#include "text/Texts.h"
#include "ui/DataExchange.h"
#include "ui/Window.h"

namespace {

constexpr int kClicked = 0;  // BN_CLICKED
constexpr std::size_t kMostFurther = MAX_MAILBOXES - 1;  // beside the first, in "Setting"

struct Column {
    TextId heading;
    int width;  // pixels
};
// The last column takes the rest of the list's width.
constexpr Column kColumns[] = {{TXT_MAILBOXES_COLUMN_NAME, 110},
                               {TXT_MAILBOXES_COLUMN_SERVER, 120},
                               {TXT_MAILBOXES_COLUMN_USER, 100},
                               {TXT_MAILBOXES_COLUMN_CHECKED, 66}};

}  // namespace

void CMailboxesPage::DoDataExchange(ui::CDataExchange& dx) { ui::DDX_Control(dx, IDC_MAILBOX_LIST, m_list); }

bool CMailboxesPage::OnInitDialog()
{
    // DoDataExchange binds m_list, so the base call has to come before the first use of the list.
    ui::CPropertyPage::OnInitDialog();
    m_list.SetExtendedStyle(ui::LIST_EX_FULLROWSELECT);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        m_list.InsertColumn(i, Text(kColumns[i].heading), ui::LIST_COLUMN_LEFT, kColumns[i].width);
    m_list.SetColumnWidth(static_cast<int>(std::size(kColumns)) - 1, ui::LIST_AUTOSIZE_USEHEADER);
    for (int row = 0; row < static_cast<int>(m_boxes.size()); ++row)
        ShowRow(row);
    EnableButtons();
    return true;
}

bool CMailboxesPage::OnCommand(int id, int notifyCode)
{
    if (notifyCode != kClicked)
        return false;
    switch (id) {
    case IDC_MAILBOX_ADD: OnAdd(); return true;
    case IDC_MAILBOX_CHANGE: OnChange(); return true;
    case IDC_MAILBOX_REMOVE: OnRemove(); return true;
    default: return false;
    }
}

bool CMailboxesPage::OnNotify(int id, int code)
{
    if (id != IDC_MAILBOX_LIST)
        return false;
    if (code == ui::LIST_ITEMCHANGED)
        EnableButtons();
    else if (code == ui::NOTIFY_DBLCLK)
        OnChange();
    else
        return false;
    return true;
}

void CMailboxesPage::OnDestroy() { m_list.Attach(nullptr); }

void CMailboxesPage::OnAdd()
{
    if (m_pWnd == nullptr || m_boxes.size() >= kMostFurther)
        return;
    CMailboxDlg dialog(m_newBox);
    dialog.m_onSignIn = m_onSignIn;
    dialog.SetTester(m_pTester);
    if (m_pWnd->RunModal(dialog) != ui::ID_OK)
        return;
    MailboxSettings box = m_newBox;
    dialog.TakeFields(box);
    m_boxes.push_back(box);
    const int row = static_cast<int>(m_boxes.size()) - 1;
    ShowRow(row);
    m_list.SelectItem(row);
    EnableButtons();
}

void CMailboxesPage::OnChange()
{
    const int row = m_list.GetSelectedItem();
    if (m_pWnd == nullptr || row < 0 || row >= static_cast<int>(m_boxes.size()))
        return;
    CMailboxDlg dialog(m_boxes[row]);
    dialog.m_onSignIn = m_onSignIn;
    dialog.SetTester(m_pTester);
    if (m_pWnd->RunModal(dialog) != ui::ID_OK)
        return;
    dialog.TakeFields(m_boxes[row]);
    ShowRow(row);
}

void CMailboxesPage::OnRemove()
{
    const int row = m_list.GetSelectedItem();
    if (row < 0 || row >= static_cast<int>(m_boxes.size()))
        return;
    // The same index goes from both: after removing row 1 of three, the former row 2 is row 1 in
    // the vector and in the list.
    m_boxes.erase(m_boxes.begin() + row);
    m_list.DeleteItem(row);
    EnableButtons();
    // The button just pressed is grey now: the keyboard goes on in the list.
    if (m_pWnd != nullptr)
        m_pWnd->SetFocusItem(IDC_MAILBOX_LIST);
}

void CMailboxesPage::ShowRow(int row)
{
    const MailboxSettings& box = m_boxes[static_cast<std::size_t>(row)];
    // Equality with the count means a new row, so rows must be added in order: with two rows
    // present, 2 inserts, while 0 or 1 only rewrites the texts.
    if (row == m_list.GetItemCount())
        m_list.InsertItem(row, box.m_strName);
    m_list.SetItemText(row, 0, box.m_strName);
    m_list.SetItemText(row, 1, box.m_strServer);
    m_list.SetItemText(row, 2, box.m_strUser);
    m_list.SetItemText(row, 3, Text(box.m_bChecked != 0 ? TXT_YES : TXT_NO));
}

void CMailboxesPage::EnableButtons()
{
    if (m_pWnd == nullptr)
        return;
    const bool chosen = m_list.GetSelectedItem() >= 0;
    m_pWnd->EnableItem(IDC_MAILBOX_CHANGE, chosen);
    m_pWnd->EnableItem(IDC_MAILBOX_REMOVE, chosen);
    m_pWnd->EnableItem(IDC_MAILBOX_ADD, m_boxes.size() < kMostFurther);
}
