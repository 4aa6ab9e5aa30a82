/*
 * Adapts the ui/ list interface to one existing control, holding nothing but its window handle;
 * rows, columns and selection stay in the control.
 */
#pragma once
// A dialog's list-view control (SysListView32) as the ui/ list the program fills.
#include <windows.h>

#include "ui/ListCtrl.h"

namespace shell_win32 {

class Win32ListView final : public ui::ListViewHost {
public:
    explicit Win32ListView(HWND list) : m_list(list) {}

    void SetExtendedStyle(unsigned style) override;
    void SetTextBkColor(ui::Color color) override;
    void SetBkColor(ui::Color color) override;
    int InsertColumn(int index, const std::string& heading, int format, int width) override;
    void SetColumnWidth(int column, int width) override;
    int GetItemCount() const override;
    int InsertItem(int index, const std::string& text) override;
    bool SetItemText(int item, int subItem, const std::string& text) override;
    bool DeleteItem(int item) override;
    // Gives -1 when no row is selected.
    int GetSelectedItem() const override;
    void SelectItem(int item) override;

private:
    // Borrowed: the wrapper never destroys it, and calls work only while the control exists.
    HWND m_list;
};

}  // namespace shell_win32
