#include "base/Cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, RoundTripsEveryMappedByte)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != 0x98)  // the one byte Windows-1251 leaves unassigned
            all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251, ConvertsProgramTexts)
{
    EXPECT_EQ(W1251("Проверка"), "\xCF\xF0\xEE\xE2\xE5\xF0\xEA\xE0");
    EXPECT_EQ(Cp1251ToUtf8("\xB8\xA8"), "ёЁ");
    EXPECT_EQ(W1251("plain ascii"), "plain ascii");
}

TEST(Cp1251, MarksWhatHasNoCounterpart)
{
    EXPECT_EQ(W1251("日"), "?");             // no such character in the code page
    EXPECT_EQ(Utf8ToCp1251("a\xD0"), "a?");   // a sequence cut short
    EXPECT_EQ(Utf8ToCp1251("\x80z"), "?z");   // a stray continuation byte
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
}
