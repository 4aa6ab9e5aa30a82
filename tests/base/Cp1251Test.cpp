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

TEST(Cp1251, ConvertsBetweenTheCodePageAndUtf8)
{
    EXPECT_EQ(Utf8ToCp1251("Проверка"), "\xCF\xF0\xEE\xE2\xE5\xF0\xEA\xE0");
    EXPECT_EQ(Cp1251ToUtf8("\xB8\xA8"), "ёЁ");
    EXPECT_EQ(Utf8ToCp1251("plain ascii"), "plain ascii");
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
    EXPECT_EQ(Cp1251CodePoint(0xB9), 0x2116u);  // №
}

TEST(Cp1251, MarksACharacterItLacksAndKeepsBytesThatAreNoUtf8)
{
    const struct {
        const char* utf8;
        const char* cp1251;
    } cases[] = {
        {"日", "?"},                        // no such character in the code page
        {"Zoë Čapek", "Zo? ?apek"},
        {"✉📬", "??"},                      // one '?' a character, whatever its length
        {"a\xD0", "a\xD0"},                 // a sequence cut short: a byte of the code page already
        {"\x80z", "\x80z"},                 // a stray continuation byte
        {"\xEF\xF0\xE8 Почта", "\xEF\xF0\xE8 \xCF\xEE\xF7\xF2\xE0"},  // a reply in the code page, then UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
}

TEST(Cp1251, AnEarlierVersionsFormIsTheCodePagesWhereItHasEveryCharacter)
{
    EXPECT_EQ(Cp1251OrUtf8("quillbox"), "quillbox");
    EXPECT_EQ(Cp1251OrUtf8("почта №2"), "\xEF\xEE\xF7\xF2\xE0 \xB9\x32");
    EXPECT_EQ(Cp1251OrUtf8("почта 邮件"), "почта 邮件");
    EXPECT_EQ(Cp1251OrUtf8("Zoë"), "Zoë");
}

TEST(Cp1251, ValidUtf8KeepsUtf8AndReadsOtherBytesInTheCodePage)
{
    const struct {
        const char* text;
        const char* utf8;
    } cases[] = {
        {"", ""},
        {"Zoë Čapek, Почта, 邮件, ✉📬", "Zoë Čapek, Почта, 邮件, ✉📬"},
        {"\xCF\xEE\xF7\xF2\xE0", "Почта"},                  // an earlier version's text
        {"Дом \xE4\xEE\xEC", "Дом дом"},                    // both in one text
        {"\xC0\xAF", "АЇ"},                                  // an overlong '/' is no UTF-8
        {"\xED\xA0\x80", "н\xC2\xA0Ђ"},                      // nor is a surrogate
        {"\xF0\x9F\x93", "рџ“"},                            // nor a character cut short
        {"\x98", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToValidUtf8(c.text), c.utf8) << c.text;
}
