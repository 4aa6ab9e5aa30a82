#pragma once
// The window of one of our dialogs: carries out what the dialog asks (WindowHost) and
// routes the window's messages to the dialog's handlers and to the bound controls.
#include <map>
#include <memory>
#include <string>

#include <windows.h>

#include "ui/Dialog.h"
#include "ui/Window.h"

namespace shell_win32 {

class Win32ComboBox;
class Win32Control;
class Win32ListView;
class Win32Toolkit;

class Win32Window final : public ui::WindowHost {
public:
    Win32Window(HWND hwnd, Win32Toolkit& toolkit, ui::Dialog& dialog);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // The dialog procedure's answer to one message; handled false leaves it to the
    // dialog manager.
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

    // EndDialog was asked for, and with which result.
    bool Ended() const { return m_ended; }
    int Result() const { return m_result; }

    ui::WindowHandle Handle() const override;
    ui::IconHandle LoadIconResource(int resourceId) override;
    void SetIcon(ui::IconHandle icon, bool big) override;
    void SetWindowText(const std::string& text) override;
    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override;
    void Show(bool visible) override;
    bool IsIconic() const override;
    ui::Rect GetClientRect() const override;
    void EndDialog(int result) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    bool AddTrayIcon(const ui::TrayIcon& icon) override;
    bool ShowTrayIcon(const ui::TrayIcon& icon) override;
    bool RemoveTrayIcon(const ui::TrayIcon& icon) override;
    bool ShowTrayNotification(const ui::TrayIcon& icon, const ui::TrayNotification& notification) override;
    ui::Point GetCursorPos() override;
    void SetForegroundWindow() override;
    unsigned TrackPopupMenu(const ui::PopupMenu& menu, unsigned flags, ui::Point at) override;
    void PostNullMessage() override;
    std::unique_ptr<ui::PaintContext> BeginPaint() override;

    std::string GetItemText(int id) override;
    void SetItemText(int id, const std::string& text) override;
    int GetCheck(int id) override;
    void SetCheck(int id, int state) override;
    void EnableItem(int id, bool enable) override;
    void SetFocusItem(int id) override;
    void SelectItemText(int id) override;
    void AttachControl(int id, ui::Control& control) override;
    ui::ListViewHost* GetListView(int id) override;  // ListView.cpp
    ui::ComboBoxHost* GetComboBox(int id) override;  // ComboBox.cpp
    bool RunFileDialog(const ui::FileDialogRequest& request, std::string& path) override;  // FileDialog.cpp
    int RunModal(ui::Dialog& dialog) override;

private:
    HICON TrayPicture(const ui::TrayIcon& icon);

    HWND m_hwnd;
    Win32Toolkit& m_toolkit;
    ui::Dialog& m_dialog;
    UINT m_taskbarCreated;
    bool m_ended = false;
    int m_result = 0;
    std::map<HWND, std::unique_ptr<Win32Control>> m_controls;
    std::map<int, std::unique_ptr<Win32ListView>> m_lists;
    std::map<int, std::unique_ptr<Win32ComboBox>> m_combos;
};

// What DialogProcedure needs from DoModal; the window object lives from WM_INITDIALOG
// until DoModal returns.
struct ModalSession {
    Win32Toolkit& toolkit;
    ui::Dialog& dialog;
    std::unique_ptr<Win32Window> window;
};

INT_PTR CALLBACK DialogProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace shell_win32
