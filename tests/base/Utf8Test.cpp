#include "base/Utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, TellsValidUtf8)
{
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("Zoë Čapek Почта 邮件 ✉📬"));
    EXPECT_FALSE(IsValidUtf8("\xCF\xEE\xF7\xF2\xE0"));  // Windows-1251
    EXPECT_FALSE(IsValidUtf8("\xF0\x9F\x93"));          // cut short
    EXPECT_FALSE(IsValidUtf8("\xED\xB0\x80"));          // a surrogate
}

TEST(Utf8, RoundTripsThroughUtf16WithPairsBeyondTheFirstPlane)
{
    const std::string text = "Zoë Почта 邮件 ✉📬";
    const std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, u"Zoë Почта 邮件 ✉📬");
    EXPECT_EQ(wide.substr(wide.size() - 2), std::u16string({0xD83D, 0xDCEC}));  // 📬 as a pair
    EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Utf8, Utf16TakesBytesThatAreNoUtf8InTheCodePageAndUnpairedSurrogatesAsReplacements)
{
    EXPECT_EQ(Utf8ToUtf16("-ERR \xCE\xF8\xE8\xE1\xEA\xE0"), u"-ERR Ошибка");
    EXPECT_EQ(Utf16ToUtf8(std::u16string({u'a', 0xD83D, u'b', 0xDCEC})), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(Utf8, MeasuresAndCutsInUtf16UnitsNeverInsideACharacter)
{
    const struct {
        const char* text;
        std::size_t units;      // what it takes
        std::size_t within;     // cut to this many
        const char* cut;
    } cases[] = {
        {"", 0, 3, ""},
        {"abc", 3, 3, "abc"},
        {"abcd", 4, 3, "abc"},
        {"Почта", 5, 3, "Поч"},            // two bytes a character, one unit
        {"邮件", 2, 1, "邮"},              // three bytes, one unit
        {"✉📬", 3, 2, "✉"},               // 📬 takes two units: it does not fit in the one left
        {"📬📬", 4, 3, "📬"},
        {"a\xE0" "b", 3, 2, "a\xE0"},     // a byte of the code page is one unit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16Units(c.text), c.units) << c.text;
        EXPECT_EQ(CutToUtf16Units(c.text, c.within), c.cut) << c.text;
        EXPECT_LE(Utf16Units(CutToUtf16Units(c.text, c.within)), c.within) << c.text;
    }
}

TEST(Utf8, CutsToBytesBetweenCharacters)
{
    EXPECT_EQ(CutToBytes("abc", 5), "abc");
    EXPECT_EQ(CutToBytes("Почта", 5), "По");  // two bytes each: the third would end at 6
    EXPECT_EQ(CutToBytes("📬", 3), "");
    EXPECT_EQ(CutToBytes("a\xE0" "b", 2), "a\xE0");  // a byte of the code page alone
}

TEST(Utf8, FitEndsATextThatIsTooLongWithAnEllipsis)
{
    EXPECT_EQ(FitUtf16Units("abc", 3), "abc");
    EXPECT_EQ(FitUtf16Units("abcd", 3), "ab…");
    EXPECT_EQ(FitUtf16Units("a📬b", 3), "a…");  // the pair does not fit beside the ellipsis
    EXPECT_EQ(FitUtf16Units("abcd", 0), "");
    EXPECT_EQ(Utf16Units(FitUtf16Units(std::string(300, 'x'), 255)), 255u);
}
