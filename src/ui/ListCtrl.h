#pragma once
// A list-view control in report view, as the program fills it: one bound to a dialog's
// control with DDX_Control, its operations forwarded to the backend's list.
#include <string>

#include "ui/Types.h"

namespace ui {

constexpr unsigned LIST_EX_FULLROWSELECT = 0x20;  // LVS_EX_FULLROWSELECT
constexpr int LIST_COLUMN_LEFT = 0;               // LVCFMT_LEFT
// A column's width as wide as its heading; the last column's, the rest of the list's width.
constexpr int LIST_AUTOSIZE_USEHEADER = -2;       // LVSCW_AUTOSIZE_USEHEADER
// A list's notifications to its dialog (Dialog::OnNotify).
constexpr int LIST_ITEMCHANGED = -101;            // LVN_ITEMCHANGED: the selection among others
constexpr int NOTIFY_DBLCLK = -3;                 // NM_DBLCLK

// The backend's list-view control.
class ListViewHost {
public:
    virtual ~ListViewHost() = default;
    virtual void SetExtendedStyle(unsigned style) = 0;  // LVM_SETEXTENDEDLISTVIEWSTYLE, all bits
    virtual void SetTextBkColor(Color color) = 0;       // LVM_SETTEXTBKCOLOR
    virtual void SetBkColor(Color color) = 0;           // LVM_SETBKCOLOR
    // The new column's index, or -1.
    virtual int InsertColumn(int index, const std::string& heading, int format, int width) = 0;
    // Pixels, or LIST_AUTOSIZE_USEHEADER (LVM_SETCOLUMNWIDTH).
    virtual void SetColumnWidth(int column, int width) = 0;
    virtual int GetItemCount() const = 0;               // LVM_GETITEMCOUNT
    // The new item's index, or -1.
    virtual int InsertItem(int index, const std::string& text) = 0;
    // The text of column subItem of row item (LVM_SETITEMTEXT); false without that row.
    virtual bool SetItemText(int item, int subItem, const std::string& text) = 0;
    virtual bool DeleteItem(int item) = 0;              // LVM_DELETEITEM; false without that row
    // The selected row (LVM_GETNEXTITEM from -1 with LVNI_SELECTED), -1 for none.
    virtual int GetSelectedItem() const = 0;
    // Selects row item alone, gives it the focus and scrolls it into view.
    virtual void SelectItem(int item) = 0;
};

class CListCtrl {
public:
    void Attach(ListViewHost* host) { m_pList = host; }
    ListViewHost* Host() const { return m_pList; }

    // Each does nothing (or gives -1 / 0) while no control is bound.
    void SetExtendedStyle(unsigned style);
    void SetTextBkColor(Color color);
    void SetBkColor(Color color);
    int InsertColumn(int index, const std::string& heading, int format, int width);
    void SetColumnWidth(int column, int width);
    int GetItemCount() const;
    int InsertItem(int index, const std::string& text);
    bool SetItemText(int item, int subItem, const std::string& text);
    bool DeleteItem(int item);
    int GetSelectedItem() const;
    void SelectItem(int item);

private:
    ListViewHost* m_pList = nullptr;
};

}  // namespace ui
