#pragma once
// Controls that grow to show their whole text. The templates are sized for the Russian
// texts (in the fonts of Windows); another language, or another toolkit's font, may need
// more room. A backend measures what each control needs once its window is made and
// places the controls where this says.
#include <vector>

#include "ui/Types.h"

namespace ui {

// A control of the window as it is placed, in pixels of the window's client area, and the
// width at which its text shows whole (0 for one without text: it only takes room).
struct TextFitItem {
    Rect rect;
    int needed = 0;
};

// The controls' rectangles once each that is narrower than its text has widened to the
// right: as far as its text needs, but never closer than gap to a control on its right
// that shares any of its rows, nor closer than margin to the window's right edge.
// Nothing moves and nothing narrows; a control that cannot get all it needs gets what
// there is.
std::vector<Rect> FitTexts(const std::vector<TextFitItem>& items, int windowWidth, int margin, int gap);

}  // namespace ui
