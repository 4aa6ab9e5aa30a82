#pragma once
// A picture control that swaps between two bitmaps of the program's resources by the
// mouse capture, and shows the pointing-hand cursor over it. A click on it is its
// owner's business. Its control needs SS_NOTIFY, or no mouse message reaches it.
#include "ui/Control.h"
#include "ui/Toolkit.h"
#include "ui/Types.h"

constexpr int IDB_HOVER_NORMAL = 133;  // shown while the control does not hold the capture
constexpr int IDB_HOVER_HOT = 135;     // shown after it took the capture
constexpr int IDC_POINTING_HAND = 136;

class CHoverBitmap : public ui::Control {
public:
    explicit CHoverBitmap(ui::Toolkit& toolkit);
    ~CHoverBitmap() override;
    CHoverBitmap(const CHoverBitmap&) = delete;
    CHoverBitmap& operator=(const CHoverBitmap&) = delete;

    // Takes the capture and shows the hot bitmap when the program is active, the control
    // has an owner and does not hold the capture yet; otherwise releases the capture and
    // shows the normal bitmap. No coordinates are compared: over the control successive
    // moves alternate, and the first move after leaving it brings the normal bitmap back.
    void OnMouseMove() override;
    bool OnSetCursor() override;

private:
    ui::Toolkit& m_toolkit;
    ui::BitmapHandle m_hNormalBitmap = 0;
    ui::BitmapHandle m_hHotBitmap = 0;
};
