#pragma once
// What a dialog asks of the toolkit for its own window: the backend implements this
// for each window it creates and hands it to the dialog object. Decisions stay in
// the dialog classes; a backend only carries them out.
#include <string>

#include "ui/Tray.h"

namespace ui {

// Message box styles and answers, with the Windows values.
constexpr unsigned MSGBOX_OK = 0x0;
constexpr unsigned MSGBOX_ICONWARNING = 0x30;
constexpr unsigned MSGBOX_ICONERROR = 0x10;
constexpr unsigned MSGBOX_SYSTEMMODAL = 0x1000;
constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;

class WindowHost {
public:
    virtual ~WindowHost() = default;

    virtual WindowHandle Handle() const = 0;

    // Icons of the program's resources (128 normal, 129 new mail).
    virtual IconHandle LoadIconResource(int resourceId) = 0;
    virtual void SetIcon(IconHandle icon, bool big) = 0;
    virtual void SetWindowText(const std::string& text) = 0;

    virtual void SetTimer(unsigned id, unsigned periodMs) = 0;  // replaces a timer of the same id
    virtual void KillTimer(unsigned id) = 0;

    virtual void Show(bool visible) = 0;
    virtual void EndDialog(int result) = 0;

    // A modal message box owned by this window; returns the button pressed.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned type) = 0;

    // Shell_NotifyIcon: add, change or remove the tray icon the record describes.
    virtual bool NotifyIcon(TrayMessage message, const NotifyIconData& record) = 0;
};

}  // namespace ui
