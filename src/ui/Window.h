#pragma once
// What a dialog asks of the toolkit for its own window: the backend implements this
// for each window it creates and hands it to the dialog object. Decisions stay in
// the dialog classes; a backend only carries them out.
#include <memory>
#include <string>

#include "ui/DialogItems.h"
#include "ui/FileDialog.h"
#include "ui/Menu.h"
#include "ui/Paint.h"
#include "ui/Tray.h"
#include "ui/Types.h"

namespace ui {

class Dialog;

// Message box styles, with the Windows values; the answers are ID_OK and ID_CANCEL.
constexpr unsigned MSGBOX_OK = 0x0;
constexpr unsigned MSGBOX_ICONERROR = 0x10;
constexpr unsigned MSGBOX_ICONWARNING = 0x30;
constexpr unsigned MSGBOX_ICONINFORMATION = 0x40;
constexpr unsigned MSGBOX_SYSTEMMODAL = 0x1000;

class WindowHost : public DialogItems {
public:
    virtual WindowHandle Handle() const = 0;

    // Icons of the program's resources (128 normal, 129 new mail).
    virtual IconHandle LoadIconResource(int resourceId) = 0;
    virtual void SetIcon(IconHandle icon, bool big) = 0;  // WM_SETICON
    virtual void SetWindowText(const std::string& text) = 0;

    virtual void SetTimer(unsigned id, unsigned periodMs) = 0;  // replaces a timer of the same id
    virtual void KillTimer(unsigned id) = 0;

    virtual void Show(bool visible) = 0;  // SW_SHOW, SW_HIDE
    virtual bool IsIconic() const = 0;
    virtual Rect GetClientRect() const = 0;
    virtual void EndDialog(int result) = 0;

    // A modal message box owned by this window; returns the button pressed.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned type) = 0;

    // The window's tray icon (Tray.h): added, shown as it stands now, removed (by its
    // id); and a notification beside it. Each gives whether the desktop took it.
    virtual bool AddTrayIcon(const TrayIcon& icon) = 0;
    virtual bool ShowTrayIcon(const TrayIcon& icon) = 0;
    virtual bool RemoveTrayIcon(const TrayIcon& icon) = 0;
    virtual bool ShowTrayNotification(const TrayIcon& icon, const TrayNotification& notification) = 0;

    // The popup menu: the pointer's position in screen coordinates, bringing this window
    // to the foreground (also while hidden), tracking the menu at a point with this
    // window as its owner (returns the chosen id, 0 when dismissed), and the empty
    // message (WM_NULL) posted to this window after the menu has closed.
    virtual Point GetCursorPos() = 0;
    virtual void SetForegroundWindow() = 0;
    virtual unsigned TrackPopupMenu(const PopupMenu& menu, unsigned flags, Point at) = 0;
    virtual void PostNullMessage() = 0;

    // Painting of the window, begun now and ended when the context is destroyed.
    virtual std::unique_ptr<PaintContext> BeginPaint() = 0;

    // The file dialog of the request, owned by this window. True with the chosen file's
    // full path when the user confirmed one; false when cancelled or when the backend has
    // no file dialog.
    virtual bool RunFileDialog(const FileDialogRequest& /*request*/, std::string& /*path*/) { return false; }

    // Runs dialog modally (as Toolkit::DoModal does), owned by this window's top-level
    // window, a page's sheet for a page, which takes no input meanwhile. The result given
    // to EndDialog; ID_CANCEL when the backend has no dialogs.
    virtual int RunModal(Dialog& /*dialog*/) { return ID_CANCEL; }
};

}  // namespace ui
