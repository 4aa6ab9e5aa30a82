#pragma once
// Where our windows open: in the middle of the work area of their screen (the screen
// less the taskbar), where message boxes open too.
#include <windows.h>

namespace shell_win32 {

// Moves window, keeping its size, to the middle of the work area of the monitor it is
// mostly on (the primary one when none); a window larger than that area keeps its left
// and top edges inside it.
void CentreOnWorkArea(HWND window);

}  // namespace shell_win32
