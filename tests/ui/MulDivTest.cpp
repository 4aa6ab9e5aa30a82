/*
 * Checks a multiplication followed by a division, with its rounding and its error value.
 */
#include "ui/MulDiv.h"

#include <gtest/gtest.h>

// Halves go away from zero whichever operand is negative: 7 * -3 / 2 is -10.5 and gives -11.
TEST(MulDiv, RoundsToTheNearestWithA64BitProduct)
{
    struct Case {
        std::int32_t a, b, c, expected;
    };
    const Case cases[] = {
        {1, 255, 200, 1},          // 1.275
        {2, 255, 200, 3},          // 2.55
        {100, 255, 200, 128},      // 127.5 rounds up
        {1, 255, 2, 128},          // 127.5
        {1, 1, 2, 1},              // a half away from zero
        {-1, 1, 2, -1},
        {-1, 255, 200, -1},
        {7, -3, 2, -11},           // -10.5
        {5, 3, -2, -8},            // -7.5, the divisor negative
        {-5, -3, -2, -8},
        {65536, 65536, 65536, 65536},            // the product needs 64 bits
        {2147483647, 2, 2, 2147483647},
        {0, 5, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// The error value is also an ordinary result, as of -1 * 1 / 2, so it alone does not prove a
// failure.
TEST(MulDiv, GivesMinusOneForNoDivisorOrAnOverflow)
{
    EXPECT_EQ(ui::MulDiv(5, 5, 0), -1);
    EXPECT_EQ(ui::MulDiv(2147483647, 2, 1), -1);
    // The lowest 32-bit number counts as an overflow although it would fit.
    EXPECT_EQ(ui::MulDiv(-2147483647 - 1, 1, 1), -1);
}
