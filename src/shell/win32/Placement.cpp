/*
 * Centres a window by halving the space left over in its monitor's work area, and leaves it where
 * it is if either rectangle can't be read.
 */
#include "shell/win32/Placement.h"

#include <algorithm>

namespace shell_win32 {

void CentreOnWorkArea(HWND window)
{
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is set first.
    monitor.cbSize = sizeof monitor;
    RECT rect{};
    if (!::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor) ||
        !::GetWindowRect(window, &rect))
        return;
    const RECT& work = monitor.rcWork;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Width 1200 in a work area from 0 to 1000 gives -100, raised to 0.
    const int x = std::max<int>(work.left, work.left + (work.right - work.left - width) / 2);
    const int y = std::max<int>(work.top, work.top + (work.bottom - work.top - height) / 2);
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace shell_win32
