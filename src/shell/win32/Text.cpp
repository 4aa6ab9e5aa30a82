/*
 * Converts text to and from UTF-16 with two calls to the system converter: the first, given no
 * buffer, returns the length, and the second fills a string of that length.
 */
#include "shell/win32/Text.h"

#include <windows.h>

namespace shell_win32 {

namespace {
const UINT kCodePage = 1251;
}

std::wstring Widen(const std::string& cp1251)
{
    // The converter treats a source length of zero as an error, so empty text is answered here.
    if (cp1251.empty())
        return std::wstring();
    const int length = ::MultiByteToWideChar(kCodePage, 0, cp1251.data(), static_cast<int>(cp1251.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(kCodePage, 0, cp1251.data(), static_cast<int>(cp1251.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& utf16)
{
    if (utf16.empty())
        return std::string();
    // A character that code page 1251 lacks comes out as a similar one or as "?", so this
    // direction can lose text.
    const int length =
        ::WideCharToMultiByte(kCodePage, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, "?", nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(kCodePage, 0, utf16.data(), static_cast<int>(utf16.size()), narrow.data(), length, "?",
                          nullptr);
    return narrow;
}

std::wstring WidenUtf8(const std::string& utf8)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // A length of 0, from empty input or a failed conversion, gives an empty string.
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

}  // namespace shell_win32
