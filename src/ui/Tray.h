#pragma once
// The tray icon record and the operations on it, in the form the Windows shell takes
// (the record with a 128-byte tooltip); other backends read the same fields.
#include <cstdint>

#include "ui/Types.h"

namespace ui {

constexpr std::uint32_t TRAY_MESSAGE_VALID = 0x1;  // NIF_MESSAGE
constexpr std::uint32_t TRAY_ICON_VALID = 0x2;     // NIF_ICON
constexpr std::uint32_t TRAY_TIP_VALID = 0x4;      // NIF_TIP

enum class TrayMessage { Add = 0, Modify = 1, Delete = 2 };  // NIM_ADD, NIM_MODIFY, NIM_DELETE

constexpr int TRAY_TIP_SIZE = 128;

// Mouse messages that a tray icon reports through its callback message.
constexpr unsigned TRAY_LEFT_BUTTON_DOWN = 513;    // WM_LBUTTONDOWN
constexpr unsigned TRAY_LEFT_DOUBLE_CLICK = 515;   // WM_LBUTTONDBLCLK
constexpr unsigned TRAY_RIGHT_BUTTON_DOWN = 516;   // WM_RBUTTONDOWN

struct NotifyIconData {
    std::uint32_t cbSize = 0;
    WindowHandle hWnd = 0;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    IconHandle hIcon = 0;
    char szTip[TRAY_TIP_SIZE] = {};
};

}  // namespace ui
