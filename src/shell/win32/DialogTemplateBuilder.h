#pragma once
// A dialog template description turned into the in-memory extended dialog template
// (DLGTEMPLATEEX) that DialogBoxIndirectParam and CreateDialogIndirectParam take.
#include <vector>

#include <windows.h>

#include "ui/DialogTemplate.h"

namespace shell_win32 {

// The template's bytes, DWORD-aligned; pass data() as the LPCDLGTEMPLATE.
std::vector<DWORD> BuildDialogTemplate(const ui::DialogTemplate& description);

}  // namespace shell_win32
