#pragma once
// printf-style formatting into a std::string. Texts of the program are single-byte
// strings (Windows-1251), so this works on bytes and never converts.
#include <string>

#if defined(__GNUC__)
#define QB_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QB_PRINTF(fmt, args)
#endif

std::string StrFormat(const char* format, ...) QB_PRINTF(1, 2);

// A server's text as the program shows it: every control character (below 0x20 but TAB,
// and DEL) written as \xNN with two upper-case hex digits, every other byte as it is. So
// no server can end a journal line, start a forged one or send a terminal's escapes.
std::string ShownServerText(const std::string& text);
