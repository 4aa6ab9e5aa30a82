#pragma once
// The tray icon record and the operations on it, in the form the Windows shell takes
// (the record with a 128-byte tooltip); other backends read the same fields.
#include <cstdint>

namespace ui {

// An icon loaded by the backend from the program's resources.
using IconHandle = std::uintptr_t;
// The backend's handle of a window.
using WindowHandle = std::uintptr_t;

constexpr std::uint32_t TRAY_MESSAGE_VALID = 0x1;  // NIF_MESSAGE
constexpr std::uint32_t TRAY_ICON_VALID = 0x2;     // NIF_ICON
constexpr std::uint32_t TRAY_TIP_VALID = 0x4;      // NIF_TIP

enum class TrayMessage { Add = 0, Modify = 1, Delete = 2 };  // NIM_ADD, NIM_MODIFY, NIM_DELETE

constexpr int TRAY_TIP_SIZE = 128;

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
