#pragma once
// The Windows-1251 code page, for the edges where its bytes are fixed: the Windows
// journal file, and texts an earlier version stored in it (the Linux profile file, a
// password it protected). Inside, text is UTF-8; a byte in it that begins no UTF-8
// character (a server's reply may hold any) is taken as this code page's.
#include <cstdint>
#include <string>

// The character byte stands for: its code point, U+FFFD for the one byte (0x98) the
// code page leaves unassigned.
std::uint32_t Cp1251CodePoint(unsigned char byte);

// Every byte as the Windows-1251 character it stands for.
std::string Cp1251ToUtf8(const std::string& text);

// Each UTF-8 character as its Windows-1251 byte, '?' for one the code page lacks; a byte
// that begins no valid UTF-8 character is kept as it is (it is taken to be Windows-1251
// already, as the bytes of a server's reply may be).
std::string Utf8ToCp1251(const std::string& text);

// The text in Windows-1251 when the code page has every character of it, as earlier
// versions held every text, else as it is: for a name that must stay what such a version
// made of it (a file of its own, a key derived from it).
std::string Cp1251OrUtf8(const std::string& text);

// The text in valid UTF-8: its UTF-8 characters as they are, and each byte that begins
// none as the Windows-1251 character it stands for (text of an earlier version, or a
// server's reply in that code page).
std::string ToValidUtf8(const std::string& text);
