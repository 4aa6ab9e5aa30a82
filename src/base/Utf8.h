#pragma once
// UTF-8: reading and writing code points, and texts cut to what a field holds (a
// notification's title and text, which the Windows shell keeps in UTF-16 units).
#include <cstddef>
#include <cstdint>
#include <string>

// The length of the valid UTF-8 sequence at text[at] (at < text.size()), its code point in
// code; 0 when none starts there (a stray or cut sequence, an overlong form, a surrogate,
// beyond U+10FFFF).
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at, std::uint32_t& code);

// Appends code (at most U+10FFFF) to out in UTF-8.
void AppendUtf8(std::string& out, std::uint32_t code);

// text, or its first characters and "…" when it needs more than units UTF-16 units (a
// character beyond the Basic Multilingual Plane takes two). Never cuts inside a
// character; bytes that are no UTF-8 count as one unit each.
std::string FitUtf16Units(const std::string& text, std::size_t units);
