#pragma once
// A control class of ours bound to a control of a dialog (DDX_Control): the control's
// window as the class sees it, and the window messages the class may answer.
#include "ui/Types.h"

namespace ui {

// The device context of a control-colour query, for the control to set its colours on.
class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    virtual void SetTextColor(Color color) = 0;
    virtual void SetBackgroundTransparent() = 0;  // SetBkMode(TRANSPARENT)
    virtual void SetBackgroundColor(Color color) = 0;  // SetBkColor
};

// The window of one bound control.
class ControlHost {
public:
    virtual ~ControlHost() = default;
    virtual WindowHandle Handle() const = 0;
    // Erase and repaint at once (RedrawWindow with RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE).
    virtual void Redraw() = 0;
    virtual void SetFont(FontHandle font, bool redraw) = 0;  // WM_SETFONT
    // The owner window the control reports to (its recorded owner, else its parent).
    virtual bool HasOwner() const = 0;
    virtual bool HasCapture() const = 0;  // GetCapture() is this control
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetImage(BitmapHandle bitmap) = 0;  // STM_SETIMAGE with IMAGE_BITMAP
};

class Control {
public:
    virtual ~Control() = default;

    // The backend binds the object to its control's window; the window outlives nothing
    // of the object, so every use of Host() is guarded.
    void Attach(ControlHost* host) { m_pWnd = host; }
    ControlHost* Host() const { return m_pWnd; }

    // WM_SETCURSOR over the control: true when the control set the cursor itself,
    // false for default processing.
    virtual bool OnSetCursor() { return false; }
    // WM_MOUSEMOVE; default processing follows in every case.
    virtual void OnMouseMove() {}
    // The control-colour query reflected from the parent: the brush that paints the
    // control's background, or 0 to leave the query to default processing.
    virtual BrushHandle OnCtlColor(DeviceContext&) { return 0; }

protected:
    ControlHost* m_pWnd = nullptr;
};

}  // namespace ui
