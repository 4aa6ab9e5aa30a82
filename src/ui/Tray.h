#pragma once
// The program's icon in the tray, by intent: which state it shows, its tooltip, and a
// notification beside it. A backend makes of it what its desktop has (the Windows shell's
// notify-icon record and balloon, built only in shell/win32; Qt's tray icon and the
// desktop's notifications). A press on the icon comes back to the window's dialog as the
// icon's callback message with its id and the mouse message (Dialog::OnMessage); a tray
// host that draws the menu itself asks the dialog for it (Dialog::BuildTrayMenu) and
// hands back the command chosen (Dialog::OnTrayMenuCommand).
#include <string>

namespace ui {

enum class TrayState { Idle, NewMail, Error };

// The picture of each state: the program's icon resources 128, 129 and 130.
constexpr int TrayStateIcon(TrayState state)
{
    return state == TrayState::NewMail ? 129 : state == TrayState::Error ? 130 : 128;
}

struct TrayIcon {
    unsigned id = 0;               // the icon's own among the window's
    unsigned callbackMessage = 0;  // the message a press on it comes back as
    TrayState state = TrayState::Idle;
    std::string tip;  // fitting the tooltip (FitTrayTip)
};

// The tooltip's bound: the Windows record's 128-character field less its terminating
// zero, in UTF-16 units (a character beyond the first plane takes two).
constexpr int TRAY_TIP_UNITS = 127;
// Whether text fits the tooltip whole; text cut to what fits of it, between characters.
bool FitsTrayTip(const std::string& text);
std::string FitTrayTip(const std::string& text);

// SetUp: no mailbox is set up yet, a click on it opens the settings.
enum class NotificationKind { None, NewMail, Error, SetUp };

// A notification beside the icon; it replaces the one shown, and kind None takes that one
// away. Each of its texts fits its number of UTF-16 units, as the Windows balloon holds
// them.
struct TrayNotification {
    NotificationKind kind = NotificationKind::None;
    std::string title;
    std::string body;
};
constexpr int TRAY_NOTIFICATION_TITLE_UNITS = 63;
constexpr int TRAY_NOTIFICATION_BODY_UNITS = 255;

// Mouse messages a press on the icon comes back with (the Windows values).
constexpr unsigned TRAY_LEFT_BUTTON_DOWN = 513;    // WM_LBUTTONDOWN
constexpr unsigned TRAY_LEFT_DOUBLE_CLICK = 515;   // WM_LBUTTONDBLCLK
constexpr unsigned TRAY_RIGHT_BUTTON_DOWN = 516;   // WM_RBUTTONDOWN
constexpr unsigned TRAY_BALLOON_CLICK = 0x405;     // NIN_BALLOONUSERCLICK: the notification was clicked

}  // namespace ui
