#pragma once
// a * b / c with a 64-bit product, rounded to the nearest integer (halves away from
// zero), as the Windows MulDiv: -1 when c is 0 or the result does not fit 32 bits.
#include <cstdint>

namespace ui {

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace ui
