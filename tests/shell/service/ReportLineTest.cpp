// A journal block as one line of standard error.
#include "shell/service/ReportLine.h"

#include <gtest/gtest.h>

namespace {

// The lead is put in front as it stands, and the texts that are not empty are joined by ": ". With
// only empty texts the lead remains alone, as in "A: ".
TEST(ReportLine, ABlockIsOneLineOfItsTextsAfterItsMailboxsName)
{
    // A run of control bytes becomes one space, and none is left at the end:
    // "first\r\nsecond\nthird\r" gives "first second third". The literal "\x01" "c" is split
    // because the hex escape would otherwise take in the c.
    const struct {
        const char* what;
        const char* lead;
        std::vector<std::string> texts;
        const char* line;
    } cases[] = {
        {"headline and detail", "Home: ", {"Cannot log in to the POP3 server as me", "-ERR [AUTH] Authentication failed.", ""},
         "Home: Cannot log in to the POP3 server as me: -ERR [AUTH] Authentication failed."},
        {"a headline alone", "me@pop.example: ", {"Message 3 is forwarded to you@example.org", ""},
         "me@pop.example: Message 3 is forwarded to you@example.org"},
        {"empty lines left out", "A: ", {"", "one", "", "two", ""}, "A: one: two"},
        {"a reply of several lines", "A: ", {"Head", "-ERR first\r\nsecond\nthird\r"}, "A: Head: -ERR first second third"},
        {"tabs and other control bytes", "A: ", {"a\tb\x01" "c\x7f"}, "A: a b c"},
        {"no lead", "", {"Head", "detail"}, "Head: detail"},
        {"UTF-8 kept", "Дом: ", {"Получена новая почта (2)"}, "Дом: Получена новая почта (2)"},
        {"nothing", "A: ", {"", ""}, "A: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shell_service::ReportLine(c.lead, c.texts), c.line);
    }
}

}  // namespace
