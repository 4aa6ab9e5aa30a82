/*
 * Scales an integer by a fraction with no overflow on the way: the product is taken in 64 bits,
 * rounded as an unsigned magnitude and given its sign last.
 */
#include "ui/MulDiv.h"

namespace ui {

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t divisor = c;
    // Round the magnitude, then put the sign back.
    const bool negative = (product < 0) != (divisor < 0);
    const std::uint64_t magnitude = product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
    const std::uint64_t by = divisor < 0 ? static_cast<std::uint64_t>(-divisor) : static_cast<std::uint64_t>(divisor);
    // Adding half the divisor turns truncation into rounding: 7 * 1 / 2 gives (7 + 1) / 2 = 4.
    const std::uint64_t rounded = (magnitude + by / 2) / by;
    if (rounded > 2147483647u)
        return -1;
    const std::int64_t result = static_cast<std::int64_t>(rounded);
    return static_cast<std::int32_t>(negative ? -result : result);
}

}  // namespace ui
