#pragma once
// The toolkit's process-wide services: the drawing objects and cursors that controls
// make and free, the active-window test, and running a dialog modally.
#include <functional>
#include <string>

#include "ui/Types.h"

namespace ui {

class CPropertySheet;
class Dialog;
class WindowHost;

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Brushes: solid, or one that paints nothing (BS_NULL). The caller owns and frees them.
    virtual BrushHandle CreateSolidBrush(Color color) = 0;
    virtual BrushHandle CreateNullBrush() = 0;
    virtual void DeleteBrush(BrushHandle brush) = 0;

    // Fonts: the description of the system's default GUI font, and fonts made from a
    // description. The caller owns and frees them.
    virtual LogFont DefaultGuiFont() = 0;
    virtual FontHandle CreateFont(const LogFont& description) = 0;
    virtual void DeleteFont(FontHandle font) = 0;

    // Resources of the program's own module. Icons and cursors are shared and never freed.
    virtual IconHandle LoadIconResource(int resourceId) = 0;
    virtual CursorHandle LoadCursorResource(int resourceId) = 0;
    virtual void SetCursor(CursorHandle cursor) = 0;
    virtual BitmapHandle LoadBitmapResource(int resourceId) = 0;
    virtual void DeleteBitmap(BitmapHandle bitmap) = 0;

    // Whether the calling thread has an active window (the program is the active one).
    virtual bool HasActiveWindow() = 0;

    // Creates the dialog's window from its template, runs OnInitDialog, dispatches
    // messages until EndDialog, destroys the window (OnDestroy) and returns the result
    // given to EndDialog. No owner makes a top-level window.
    virtual int DoModal(Dialog& dialog, WindowHost* owner) = 0;

    // Runs the property sheet modally, as PropertySheet.h describes, and returns ID_OK or
    // ID_CANCEL. A backend without sheets cancels.
    virtual int DoModalSheet(CPropertySheet& /*sheet*/, WindowHost* /*owner*/) { return ID_CANCEL; }

    // The property sheet that shows now (the newest, with any window over it) comes to the
    // front of the desktop; false when no sheet shows.
    virtual bool BringSheetToFront() { return false; }

    // A modal message box of the program owned by no window; returns the button pressed.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned type) = 0;

    // Runs call on the UI thread soon, from whichever event loop runs there (a menu, a
    // message box and a modal dialog deliver it too). Callable from any thread while the
    // toolkit lives; calls not yet run when it ends are dropped.
    virtual void PostToUiThread(std::function<void()> call) = 0;
};

}  // namespace ui
