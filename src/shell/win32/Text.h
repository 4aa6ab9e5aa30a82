#pragma once
// The program's UTF-8 texts as the UTF-16 the wide Windows functions take, and back.
// Every window text of this backend passes through here.
#include <string>

#include "platform/win32/WideText.h"

namespace shell_win32 {

inline std::wstring Widen(const std::string& utf8) { return platform::Wide(utf8); }
inline std::string Narrow(const std::wstring& utf16) { return platform::Utf8Of(utf16); }

}  // namespace shell_win32
