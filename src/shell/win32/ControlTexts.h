#pragma once
// What a control's text needs, measured as the system draws it: the text's extent in the
// control's own font (GetTextExtentPoint32), plus the parts of the control beside the
// text (its frame, a check box's box, a button's edges, a combo box's arrow). The dialogs
// and the pages widen each control that needs more room once their texts and fonts are
// set (ui/TextFit.h).
#include <windows.h>

namespace shell_win32 {

// The width at which control shows its whole text, in pixels; 0 for one without a text of
// its own to show (an edit, a list, a picture).
int TextWidthNeeded(HWND control);

// Widens the child controls of window whose texts need more room, within its client area.
void FitControlTexts(HWND window);

}  // namespace shell_win32
