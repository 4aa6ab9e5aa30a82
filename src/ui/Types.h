#pragma once
// Plain values the ui/ interfaces pass around: the backend's handles, colours, points,
// rectangles and a font description. Values follow their Windows counterparts, so the
// Win32 backend passes them through and other backends translate them.
#include <cstdint>

namespace ui {

// Handles of objects the backend made; 0 is none.
using WindowHandle = std::uintptr_t;
using IconHandle = std::uintptr_t;
using BrushHandle = std::uintptr_t;
using FontHandle = std::uintptr_t;
using CursorHandle = std::uintptr_t;
using BitmapHandle = std::uintptr_t;

// Ids of the two standard buttons, also the answers of a message box.
constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;

// A colour value 0x00BBGGRR (blue in the high byte), as Windows keeps it.
using Color = std::uint32_t;
constexpr Color Rgb(unsigned red, unsigned green, unsigned blue)
{
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int cx = 0;
    int cy = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

constexpr int FONT_WEIGHT_NORMAL = 400;  // FW_NORMAL
constexpr int FONT_WEIGHT_BOLD = 700;    // FW_BOLD
constexpr int FONT_FACE_SIZE = 32;       // LF_FACESIZE

// A font description with the fields of the Windows LOGFONT.
struct LogFont {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[FONT_FACE_SIZE] = {};
};

}  // namespace ui
