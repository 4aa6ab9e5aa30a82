#pragma once
// Texts inside the program are single-byte Windows-1251 strings. These two functions are
// the one place where they meet UTF-8: source literals, the Qt toolkit, Linux file names
// and files. A character with no counterpart becomes '?' (to 1251) or U+FFFD (to UTF-8).
#include <string>

std::string Cp1251ToUtf8(const std::string& text);
std::string Utf8ToCp1251(const std::string& text);

// A program text written in UTF-8 in the source, as the Windows-1251 bytes the program uses.
inline std::string W1251(const char* utf8) { return Utf8ToCp1251(utf8); }
