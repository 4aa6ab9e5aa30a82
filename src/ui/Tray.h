#pragma once
// The tray icon record and the operations on it, in the form the Windows shell takes
// (the record with a 128-character tooltip, and the balloon that a notification is);
// other backends read the same fields.
#include <cstdint>
#include <string>

#include "ui/Types.h"

namespace ui {

constexpr std::uint32_t TRAY_MESSAGE_VALID = 0x1;  // NIF_MESSAGE
constexpr std::uint32_t TRAY_ICON_VALID = 0x2;     // NIF_ICON
constexpr std::uint32_t TRAY_TIP_VALID = 0x4;      // NIF_TIP
constexpr std::uint32_t TRAY_INFO_VALID = 0x10;    // NIF_INFO: the balloon below

// The balloon's icon (dwInfoFlags): the information or the error sign.
constexpr std::uint32_t TRAY_INFO_ICON_INFO = 0x1;   // NIIF_INFO
constexpr std::uint32_t TRAY_INFO_ICON_ERROR = 0x3;  // NIIF_ERROR
// The longest balloon title and text, in UTF-16 units, as the Windows record holds them
// (less their terminating zeros).
constexpr int TRAY_INFO_TITLE_UNITS = 63;
constexpr int TRAY_INFO_TEXT_UNITS = 255;

enum class TrayMessage { Add = 0, Modify = 1, Delete = 2 };  // NIM_ADD, NIM_MODIFY, NIM_DELETE

// The longest tooltip, in UTF-16 units, as the wide record holds it (128 less its
// terminating zero).
constexpr int TRAY_TIP_UNITS = 127;

// Mouse messages that a tray icon reports through its callback message.
constexpr unsigned TRAY_LEFT_BUTTON_DOWN = 513;    // WM_LBUTTONDOWN
constexpr unsigned TRAY_LEFT_DOUBLE_CLICK = 515;   // WM_LBUTTONDBLCLK
constexpr unsigned TRAY_RIGHT_BUTTON_DOWN = 516;   // WM_RBUTTONDOWN
constexpr unsigned TRAY_BALLOON_CLICK = 0x405;     // NIN_BALLOONUSERCLICK: the balloon was clicked

struct NotifyIconData {
    std::uint32_t cbSize = 0;
    WindowHandle hWnd = 0;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    IconHandle hIcon = 0;
    std::string szTip;  // UTF-8, within TRAY_TIP_UNITS
    // The balloon, shown (or, with an empty text, taken away) by a call whose uFlags hold
    // TRAY_INFO_VALID. Each of its texts fits its number of UTF-16 units.
    std::string infoTitle;
    std::string info;
    std::uint32_t dwInfoFlags = 0;
};

}  // namespace ui
