#pragma once
// UTF-8, the text of the program: reading and writing code points, UTF-16 for the
// platforms whose calls take it, and texts measured and cut in UTF-16 units, the measure
// of the Windows shell's fields (the tray's tooltip, a notification's title and text).
//
// A byte that begins no valid UTF-8 character (a server's reply may hold any bytes) is
// taken as the Windows-1251 character it stands for, as ToValidUtf8 (Cp1251.h) does:
// one UTF-16 unit.
#include <cstddef>
#include <cstdint>
#include <string>

// The length of the valid UTF-8 sequence at text[at] (at < text.size()), its code point in
// code; 0 when none starts there (a stray or cut sequence, an overlong form, a surrogate,
// beyond U+10FFFF).
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at, std::uint32_t& code);

// Appends code (at most U+10FFFF) to out in UTF-8.
void AppendUtf8(std::string& out, std::uint32_t code);

bool IsValidUtf8(const std::string& text);

// The text in UTF-16, and back; an unpaired surrogate comes back as U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

// The UTF-16 units text takes (a character beyond the Basic Multilingual Plane takes two).
std::size_t Utf16Units(const std::string& text);

// The longest start of text that takes at most units UTF-16 units; never cut inside a
// character.
std::string CutToUtf16Units(const std::string& text, std::size_t units);

// The longest start of text of at most bytes bytes; never cut inside a character.
std::string CutToBytes(const std::string& text, std::size_t bytes);

// text, or its first characters and "…" when it needs more than units UTF-16 units.
std::string FitUtf16Units(const std::string& text, std::size_t units);
