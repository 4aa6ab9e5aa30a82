#include "shell/win32/TrayRecord.h"

#include "shell/win32/Text.h"

namespace shell_win32 {

namespace {

NOTIFYICONDATAW RecordOf(HWND window, const ui::TrayIcon& icon)
{
    NOTIFYICONDATAW record{};
    record.cbSize = NOTIFYICONDATAW_V2_SIZE;
    record.hWnd = window;
    record.uID = icon.id;
    return record;
}

}  // namespace

NOTIFYICONDATAW TrayIconRecord(HWND window, const ui::TrayIcon& icon, HICON picture)
{
    NOTIFYICONDATAW record = RecordOf(window, icon);
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = icon.callbackMessage;
    record.hIcon = picture;
    static_assert(sizeof record.szTip / sizeof record.szTip[0] == ui::TRAY_TIP_UNITS + 1, "a 128-character tip");
    Widen(icon.tip).copy(record.szTip, ui::TRAY_TIP_UNITS);
    return record;
}

NOTIFYICONDATAW TrayNotificationRecord(HWND window, const ui::TrayIcon& icon,
                                       const ui::TrayNotification& notification)
{
    NOTIFYICONDATAW record = RecordOf(window, icon);
    record.uFlags = NIF_INFO;
    if (notification.kind == ui::NotificationKind::None)
        return record;
    Widen(notification.title).copy(record.szInfoTitle, ui::TRAY_NOTIFICATION_TITLE_UNITS);
    Widen(notification.body).copy(record.szInfo, ui::TRAY_NOTIFICATION_BODY_UNITS);
    record.dwInfoFlags = notification.kind == ui::NotificationKind::Error ? NIIF_ERROR : NIIF_INFO;
    return record;
}

}  // namespace shell_win32
