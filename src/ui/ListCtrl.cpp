/*
 * Forwards list operations to the bound backend list, testing the pointer on each call because the
 * object exists before DDX_Control binds it.
 */
#include "ui/ListCtrl.h"

namespace ui {

void CListCtrl::SetExtendedStyle(unsigned style)
{
    if (m_pList != nullptr)
        m_pList->SetExtendedStyle(style);
}

void CListCtrl::SetTextBkColor(Color color)
{
    if (m_pList != nullptr)
        m_pList->SetTextBkColor(color);
}

void CListCtrl::SetBkColor(Color color)
{
    if (m_pList != nullptr)
        m_pList->SetBkColor(color);
}

int CListCtrl::InsertColumn(int index, const std::string& heading, int format, int width)
{
    return m_pList != nullptr ? m_pList->InsertColumn(index, heading, format, width) : -1;
}

void CListCtrl::SetColumnWidth(int column, int width)
{
    if (m_pList != nullptr)
        m_pList->SetColumnWidth(column, width);
}

// Gives 0 while unbound, so a loop over the rows simply does not run.
int CListCtrl::GetItemCount() const { return m_pList != nullptr ? m_pList->GetItemCount() : 0; }

int CListCtrl::InsertItem(int index, const std::string& text)
{
    return m_pList != nullptr ? m_pList->InsertItem(index, text) : -1;
}

// The row must already exist: InsertItem makes it and gives the index to pass here. False means no
// list is bound or the backend refused.
bool CListCtrl::SetItemText(int item, int subItem, const std::string& text)
{
    return m_pList != nullptr && m_pList->SetItemText(item, subItem, text);
}

bool CListCtrl::DeleteItem(int item) { return m_pList != nullptr && m_pList->DeleteItem(item); }

// Check for -1 before using the result as a row; it also stands for an unbound list.
int CListCtrl::GetSelectedItem() const { return m_pList != nullptr ? m_pList->GetSelectedItem() : -1; }

void CListCtrl::SelectItem(int item)
{
    if (m_pList != nullptr)
        m_pList->SelectItem(item);
}

}  // namespace ui
