#pragma once
// UTF-8 texts cut to what a field holds: a notification's title and text, which the
// Windows shell keeps in fields of UTF-16 units.
#include <cstddef>
#include <string>

// text, or its first characters and "…" when it needs more than units UTF-16 units (a
// character beyond the Basic Multilingual Plane takes two). Never cuts inside a
// character; bytes that are no UTF-8 count as one unit each.
std::string FitUtf16Units(const std::string& text, std::size_t units);
