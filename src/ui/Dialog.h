#pragma once
// A dialog of ours: its template, its data exchange and its message handlers. The
// backend makes the window from Template(), attaches its WindowHost and routes the
// window's messages to the handlers below; a handler that does not answer leaves the
// message to the toolkit's default handling.
#include <cstdint>

#include "ui/DialogTemplate.h"
#include "ui/Types.h"

namespace ui {

class CDataExchange;
class PopupMenu;
class WindowHost;

class Dialog {
public:
    virtual ~Dialog() = default;

    virtual const DialogTemplate& Template() const = 0;

    // The backend binds the dialog to its window before OnInitDialog and unbinds it
    // after OnDestroy.
    void Attach(WindowHost& window) { m_pWnd = &window; }
    void Detach() { m_pWnd = nullptr; }
    WindowHost* Window() const { return m_pWnd; }

    // Dialog data exchange: with true the values are taken from the controls (and
    // tested; false when a test refused one), with false the controls are filled.
    bool UpdateData(bool saveAndValidate);
    virtual void DoDataExchange(CDataExchange& dx);

    // The window exists with its controls: fills them (UpdateData(false)). True lets the
    // toolkit put the focus on the first control.
    virtual bool OnInitDialog();
    // WM_COMMAND from a control or a button; true when handled. Unhandled ID_OK and
    // ID_CANCEL end the dialog with their id.
    virtual bool OnCommand(int /*id*/, int /*notifyCode*/) { return false; }
    // WM_NOTIFY from control id (a list's LIST_ITEMCHANGED or NOTIFY_DBLCLK); true when
    // handled.
    virtual bool OnNotify(int /*id*/, int /*code*/) { return false; }
    virtual void OnTimer(unsigned /*id*/) {}
    // A message of the program's own range (WM_USER and up); true when handled.
    virtual bool OnMessage(unsigned /*message*/, std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/) { return false; }
    // The desktop's shell has (re)started and lost every tray icon ("TaskbarCreated").
    virtual void OnTaskbarCreated() {}
    // The menu of tray icon iconId as it stands now, for a tray host that draws the menu
    // itself and asks for it before it opens; false when the icon has none. A command
    // chosen in that menu comes back through OnTrayMenuCommand.
    virtual bool BuildTrayMenu(unsigned /*iconId*/, PopupMenu& /*menu*/) { return false; }
    virtual void OnTrayMenuCommand(unsigned /*iconId*/, unsigned /*command*/) {}
    // WM_PAINT; false leaves painting to the toolkit.
    virtual bool OnPaint() { return false; }
    // The picture of the minimised window being dragged; 0 for the default.
    virtual IconHandle OnQueryDragIcon() { return 0; }
    // The window is being destroyed, whatever ended the dialog.
    virtual void OnDestroy() {}

protected:
    WindowHost* m_pWnd = nullptr;
};

}  // namespace ui
