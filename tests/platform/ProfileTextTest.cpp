/*
 * Checks the text form of a profile from single values up to whole files. Values are escaped to
 * fit on one line and numbers are parsed strictly. A ProfileText is built from bytes, searched or
 * changed by section and key, and written back with ToBytes, which the tests compare byte for
 * byte.
 */
#if !defined(_WIN32)
#include "platform/posix/ProfileText.h"

#include <gtest/gtest.h>

using platform::EscapeProfileValue;
using platform::ParseProfileUnsigned;
using platform::ProfileText;
using platform::UnescapeProfileValue;

TEST(ProfileValueEscape, RoundTripsEveryText)
{
    std::string allBytes;
    for (int c = 0; c < 256; ++c)
        allBytes += static_cast<char>(c);
    const std::string texts[] = {
        "", "plain", "c:\\dir\\file.log", "line one\nline two", "a\r\nb", "\\n is not a line feed",
        "ends with \\", "\\\\server\\share", "key=value = more", "  spaces around  ", "Почта для меня",
        allBytes,
    };
    for (const std::string& text : texts) {
        const std::string value = EscapeProfileValue(text);
        // A raw line end inside a value would split it into two profile lines.
        EXPECT_EQ(value.find_first_of("\r\n"), std::string::npos) << value;
        EXPECT_EQ(UnescapeProfileValue(value), text) << value;
    }
}

TEST(ProfileValueEscape, TakesAnUnknownEscapeAsItStands)
{
    // Only known escapes are decoded, so a path typed by hand with single backslashes survives.
    // Escaping still doubles the backslash, so the two forms read back alike.
    EXPECT_EQ(UnescapeProfileValue("c:\\quillbox.log"), "c:\\quillbox.log");
    EXPECT_EQ(UnescapeProfileValue("trailing\\"), "trailing\\");
    EXPECT_EQ(UnescapeProfileValue("a\\tb"), "a\\tb");
    EXPECT_EQ(EscapeProfileValue("c:\\quillbox.log"), "c:\\\\quillbox.log");
}

TEST(ProfileUnsigned, ReadsDecimal32BitOnly)
{
    // The limit is on the value, not the digit count: 22 digits with leading zeros give 25, while
    // 4294967296, one past the 32-bit maximum, gives no number instead of wrapping to 0.
    const struct {
        const char* value;
        std::optional<std::uint32_t> number;
    } cases[] = {
        {"0", 0u}, {"110", 110u}, {"4294967295", 4294967295u}, {" 25\t", 25u}, {"0000000000000000000025", 25u},
        {"4294967296", std::nullopt}, {"99999999999999999999999", std::nullopt}, {"-1", std::nullopt},
        {"+5", std::nullopt}, {"0x10", std::nullopt}, {"12a", std::nullopt}, {"", std::nullopt},
        {"1 2", std::nullopt}, {"\xff", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseProfileUnsigned(c.value), c.number) << c.value;
}

TEST(ProfileTextFormat, FindsKeysOfTheRightSection)
{
    // The first of two equal keys wins, so server is "mine", not "second". A section opened twice
    // is searched in both places, which is how user is found. Names are case-sensitive.
    const ProfileText text("server=none\n[Other]\nserver=other\n[Setting]\n  forward address = a=b \r\nserver=mine\n"
                           "server=second\n; server=comment\n[Setting]\nuser=later\n");
    EXPECT_EQ(text.Find("Setting", "server"), "mine");
    EXPECT_EQ(text.Find("Setting", "forward address"), " a=b ");  // value as it stands, without the CR
    EXPECT_EQ(text.Find("Setting", "user"), "later");
    EXPECT_EQ(text.Find("Other", "server"), "other");
    EXPECT_EQ(text.Find("Setting", "pass"), std::nullopt);
    EXPECT_EQ(text.Find("setting", "server"), std::nullopt);
    EXPECT_FALSE(text.IsDamaged());
}

TEST(ProfileTextFormat, ChangesOnlyTheLineOfTheKey)
{
    // The last line has no line feed and gains one on writing. The replaced line loses its CR.
    const std::string before = "# kept\n[Other]\nserver=o\n\n[Setting]\nunknown=1\nserver=old\r\n[Tail]\nx=y";
    ProfileText text(before);
    text.Set("Setting", "server", "new");
    EXPECT_EQ(text.ToBytes(), "# kept\n[Other]\nserver=o\n\n[Setting]\nunknown=1\nserver=new\n[Tail]\nx=y\n");
}

TEST(ProfileTextFormat, AddsKeysAndSections)
{
    // A new key goes right after the section's last key, ahead of the blank line, and a new
    // section goes at the end.
    ProfileText text("[Setting]\nserver=a\n\n[Other]\nk=v\n");
    text.Set("Setting", "user", "u");
    text.Set("Fresh", "key", "1");
    EXPECT_EQ(text.ToBytes(), "[Setting]\nserver=a\nuser=u\n\n[Other]\nk=v\n[Fresh]\nkey=1\n");

    ProfileText empty("");
    empty.Set("Setting", "server", "s");
    empty.Set("Setting", "user", "u");
    EXPECT_EQ(empty.ToBytes(), "[Setting]\nserver=s\nuser=u\n");
}

TEST(ProfileTextFormat, DropsOnlyDamagedLines)
{
    static const char binary[] = "\0\x01\x02\n[Setting]\nserver=s\n";
    // The length is passed because the text starts with a zero byte, where a plain C string would
    // end.
    const std::string damaged[] = {"[Setting]\nno equals sign\nserver=s\n", "[Setting]\n=value\nserver=s\n",
                                   "[Sett\nserver=s\n", std::string(binary, sizeof binary - 1)};
    for (const std::string& bytes : damaged) {
        ProfileText text(bytes);
        EXPECT_TRUE(text.IsDamaged()) << bytes;
        text.Set("Setting", "user", "u");
        EXPECT_EQ(ProfileText(text.ToBytes()).IsDamaged(), false);
    }
    // A value cut short still has its equals sign, so it counts as a whole line and is not
    // reported as damage.
    ProfileText truncated("[Setting]\nserver=mail.exa");
    EXPECT_FALSE(truncated.IsDamaged());
    EXPECT_EQ(truncated.Find("Setting", "server"), "mail.exa");
}
#endif
