#pragma once
// Whether the desktop has a tray that shows icons now: a StatusNotifierItem host on the
// session bus, or an XEmbed system tray on the X display. Asked without Qt's own tray
// code, which settles at its first use which of the two it takes, for the whole run.
namespace shell_qt {

// A StatusNotifierWatcher with a registered host is on the session bus.
bool StatusNotifierHostIsThere();

bool TrayShowsIcons();

}  // namespace shell_qt
