#pragma once
// The program's Windows-1251 texts as the UTF-16 the wide Windows functions take, and
// back. Every window text of this backend passes through here.
#include <string>

namespace shell_win32 {

std::wstring Widen(const std::string& cp1251);
std::string Narrow(const std::wstring& utf16);
// A UTF-8 text (a notification's) as UTF-16.
std::wstring WidenUtf8(const std::string& utf8);

}  // namespace shell_win32
