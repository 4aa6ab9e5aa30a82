/*
 * Drives a list-view control by synchronous messages, with text widened to UTF-16 for the length
 * of each call. Columns and rows are kept by the control, not here, so the getters ask it afresh.
 * GetListView makes the wrapper at the first request for an id and stores it in m_lists, which
 * keeps ownership.
 */
#include "shell/win32/ListView.h"

#include <commctrl.h>

#include <string>

#include "shell/win32/Text.h"
#include "shell/win32/Win32Window.h"

namespace shell_win32 {

void Win32ListView::SetExtendedStyle(unsigned style)
{
    ::SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style));  // mask 0: every bit
}

// Colors only the cells' text background; the area around it is SetBkColor's, so an even
// background needs both.
void Win32ListView::SetTextBkColor(ui::Color color) { ::SendMessageW(m_list, LVM_SETTEXTBKCOLOR, 0, color); }

void Win32ListView::SetBkColor(ui::Color color) { ::SendMessageW(m_list, LVM_SETBKCOLOR, 0, color); }

int Win32ListView::InsertColumn(int index, const std::string& heading, int format, int width)
{
    // Not const, because pszText takes a pointer to writable characters.
    std::wstring text = Widen(heading);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = format;
    column.cx = width;
    column.pszText = text.data();
    return static_cast<int>(::SendMessageW(m_list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                                           reinterpret_cast<LPARAM>(&column)));
}

void Win32ListView::SetColumnWidth(int column, int width)
{
    ::SendMessageW(m_list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0));
}

int Win32ListView::GetItemCount() const { return static_cast<int>(::SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)); }

int Win32ListView::InsertItem(int index, const std::string& text)
{
    std::wstring wide = Widen(text);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = wide.data();
    // The reply is the row's actual index, or -1 on failure; a sorting list may place it elsewhere
    // than asked, so later calls should use this value.
    return static_cast<int>(::SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

bool Win32ListView::SetItemText(int item, int subItem, const std::string& text)
{
    std::wstring wide = Widen(text);
    LVITEMW column{};
    // Subitem 0 is the row's own label, 1 the next column; the row itself travels in wParam.
    column.iSubItem = subItem;
    column.pszText = wide.data();
    return ::SendMessageW(m_list, LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&column)) != FALSE;
}

bool Win32ListView::DeleteItem(int item)
{
    return ::SendMessageW(m_list, LVM_DELETEITEM, static_cast<WPARAM>(item), 0) != FALSE;
}

int Win32ListView::GetSelectedItem() const
{
    // Starting from -1 makes the search include row 0; the reply is the first selected row, or -1
    // when there is none.
    return static_cast<int>(::SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void Win32ListView::SelectItem(int item)
{
    LVITEMW state{};
    // Only the bits in the mask change, so the row's other states stay.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Scrolls only if the state was set; FALSE asks for the whole row to be visible, not just part
    // of it.
    if (::SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state)))
        ::SendMessageW(m_list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
}

ui::ListViewHost* Win32Window::GetListView(int id)
{
    std::unique_ptr<Win32ListView>& list = m_lists[id];
    // An id without a control keeps an empty slot and is looked up again next time.
    if (!list) {
        const HWND control = ::GetDlgItem(m_hwnd, id);
        if (control == nullptr)
            return nullptr;
        list = std::make_unique<Win32ListView>(control);
    }
    return list.get();
}

}  // namespace shell_win32
