/*
 * Ties one native control to its ui::Control by putting a window subclass in front of the
 * control's own procedure. Cursor and mouse messages reach the ui::Control first, and the
 * ui::Control acts on the window through the host methods. The ui::Control must outlive this
 * object, because the destructor still detaches from it.
 */
#include "shell/win32/Win32Control.h"

#include <commctrl.h>

namespace shell_win32 {

namespace {
const UINT_PTR kSubclassId = 0x5142;  // any number unique to this backend
}

Win32Control::Win32Control(HWND hwnd, ui::Control& control) : m_hwnd(hwnd), m_control(control)
{
    m_subclassed = ::SetWindowSubclass(m_hwnd, &SubclassProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    m_control.Attach(this);
}

Win32Control::~Win32Control()
{
    m_control.Attach(nullptr);
    if (m_subclassed && ::IsWindow(m_hwnd))
        ::RemoveWindowSubclass(m_hwnd, &SubclassProcedure, kSubclassId);
}

LRESULT CALLBACK Win32Control::SubclassProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                 DWORD_PTR self)
{
    Win32Control& control = *reinterpret_cast<Win32Control*>(self);
    switch (message) {
    case WM_SETCURSOR:
        // TRUE ends the message here; passed on, it would let the default handling choose the
        // cursor again.
        if (control.m_control.OnSetCursor())
            return TRUE;
        break;
    case WM_MOUSEMOVE:
        // Only moves of the pointer: a change of the mouse capture makes the system send
        // a move at the same place, which would undo at once what the control just did.
        if (!control.m_hasLastMove || lParam != control.m_lastMove) {
            // Both fields are set before the call, so a move arriving during OnMouseMove is
            // compared with this one. The flag is needed because a first move at (0, 0) has lParam
            // 0, the starting value of m_lastMove.
            control.m_hasLastMove = true;
            control.m_lastMove = lParam;
            control.m_control.OnMouseMove();
        }
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hwnd, &SubclassProcedure, kSubclassId);
        // Tells the destructor, which may run after the window is gone, that there is no subclass
        // left to remove.
        control.m_subclassed = false;
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

ui::WindowHandle Win32Control::Handle() const { return reinterpret_cast<ui::WindowHandle>(m_hwnd); }

void Win32Control::Redraw() { ::RedrawWindow(m_hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE); }

void Win32Control::SetFont(ui::FontHandle font, bool redraw)
{
    ::SendMessageW(m_hwnd, WM_SETFONT, static_cast<WPARAM>(font), MAKELPARAM(redraw ? TRUE : FALSE, 0));
}

// A child window has a parent but no owner, so for a control inside a dialog the second test
// answers.
bool Win32Control::HasOwner() const { return ::GetWindow(m_hwnd, GW_OWNER) != nullptr || ::GetParent(m_hwnd) != nullptr; }

bool Win32Control::HasCapture() const { return ::GetCapture() == m_hwnd; }

void Win32Control::SetCapture() { ::SetCapture(m_hwnd); }

void Win32Control::ReleaseCapture() { ::ReleaseCapture(); }

void Win32Control::SetImage(ui::BitmapHandle bitmap)
{
    ::SendMessageW(m_hwnd, STM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(bitmap));
}

}  // namespace shell_win32
