#pragma once
// The program's UTF-8 as the UTF-16 that the wide Windows calls take, and back. A byte
// that begins no UTF-8 character is taken as its Windows-1251 character (base/Utf8.h).
#include <string>

#include "base/Utf8.h"

namespace platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows keeps UTF-16 in wchar_t");

inline std::wstring Wide(const std::string& utf8)
{
    const std::u16string wide = Utf8ToUtf16(utf8);
    return std::wstring(wide.begin(), wide.end());
}

inline std::string Utf8Of(const std::wstring& wide) { return Utf16ToUtf8(std::u16string(wide.begin(), wide.end())); }

}  // namespace platform
