#pragma once
// The Windows shell's notify-icon record of the program's tray icon: built here alone,
// from the icon by intent (ui/Tray.h). The record form with the 128-character tooltip and
// the balloon (NOTIFYICONDATAW_V2_SIZE), the program's UTF-8 in UTF-16.
#include <windows.h>

#include <shellapi.h>

#include "ui/Tray.h"

namespace shell_win32 {

// The record that adds or shows icon on window: its id, callback message, picture and
// tooltip (NIF_MESSAGE | NIF_ICON | NIF_TIP), every other field zero.
NOTIFYICONDATAW TrayIconRecord(HWND window, const ui::TrayIcon& icon, HICON picture);

// The record of a notification beside icon: the balloon alone (NIF_INFO), with the
// information or the error sign; kind None takes the balloon shown away (an empty text).
NOTIFYICONDATAW TrayNotificationRecord(HWND window, const ui::TrayIcon& icon,
                                       const ui::TrayNotification& notification);

}  // namespace shell_win32
