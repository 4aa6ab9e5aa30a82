/*
 * Tests and cuts tooltip text against one shared UTF-16 limit.
 */
#include "ui/Tray.h"

#include "base/Utf8.h"

namespace ui {

// Exactly 127 units still fit.
bool FitsTrayTip(const std::string& text) { return Utf16Units(text) <= TRAY_TIP_UNITS; }

std::string FitTrayTip(const std::string& text) { return CutToUtf16Units(text, TRAY_TIP_UNITS); }

}  // namespace ui
