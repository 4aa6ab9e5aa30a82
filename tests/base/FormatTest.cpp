/*
 * Checks that ShownServerText writes control characters as \xNN with capital digits, so a line
 * feed in a server's reply cannot begin a new line, while tabs and bytes from 0x80 up pass
 * unchanged.
 */
#include "base/Format.h"

#include <gtest/gtest.h>

TEST(ShownServerText, WritesControlCharactersAsHexAndKeepsEverythingElse)
{
    // Backslashes are not doubled, so the shown text cannot be turned back into the original.
    const struct {
        std::string text, shown;
    } cases[] = {
        {"", ""},
        {"-ERR no such message", "-ERR no such message"},
        {"-ERR locked\n01.03.2003 09:05:03 Message 1 is forwarded", "-ERR locked\\x0A01.03.2003 09:05:03 Message 1 is forwarded"},
        {"550 no\r\n", "550 no\\x0D\\x0A"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\tstays", "tab\tstays"},
        {"\x7f", "\\x7F"},
        {"\x1f \x20 ~", "\\x1F   ~"},
        {"\xcf\xf0\xe8\xe2\xe5\xf2 \x80\xff", "\xcf\xf0\xe8\xe2\xe5\xf2 \x80\xff"},  // Windows-1251 letters
        {"C:\\path\\x0A", "C:\\path\\x0A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownServerText(c.text), c.shown) << c.text;
}
