/*
 * Checks the system's text converter, which turns bytes in a named charset into UTF-8. The tests
 * go through Convert, which makes a new converter for each call and returns the result code
 * together with the output text. Tables cover accepted names, refused names and malformed bytes;
 * the remaining tests cover replacement of bad bytes and a long input. Bad bytes fail the
 * conversion unless a test asks for them to be replaced.
 */
#include "platform/TextConverter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::TextConverter;
using Result = TextConverter::Result;
using Invalid = TextConverter::Invalid;

struct Converted {
    Result result;
    std::string utf8;
};

Converted Convert(const std::string& charset, const std::string& bytes, Invalid invalid = Invalid::Fail)
{
    // The output starts with text in it, so a converter that appended to it, or left it alone on
    // failure, would be caught by the comparisons with the expected text.
    Converted converted{Result::Converted, "left over"};
    converted.result = platform::SystemTextConverter().ToUtf8(charset, bytes, invalid, converted.utf8);
    return converted;
}

// Each MIME name and alias mail uses, in the case mailers write it, to the same text.
TEST(TextConverter, KnowsTheCharsetsOfMailByTheirNamesAndAliases)
{
    // Some rows tell near relatives apart: byte A4 is ¤ in iso-8859-1 but € in iso-8859-15.
    // "Gr\xFC\xDF" and "e" are separate literals because e is a hex digit and would otherwise be
    // read as part of the escape.
    const struct Case {
        const char* charset;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"utf-8", "\xD0\x9F\xD1\x80\xD0\xB8", "При"},
        {"UTF-8", "\xF0\x9F\x93\xAC", "📬"},
        {"utf8", "ok", "ok"},
        {"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
        {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
        {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"cp1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"Windows-1251", "\xB9\xB8", "№ё"},
        {"iso-8859-1", "Gr\xFC\xDF" "e", "Grüße"},
        {"ISO-8859-1", "\xA4", "¤"},
        {"latin1", "Gr\xFC\xDF" "e", "Grüße"},
        {"iso-8859-5", "\xBF\xE0\xD8\xD2\xD5\xE2", "Привет"},
        {"iso-8859-15", "\xA4 \xBC", "€ Œ"},
        {"us-ascii", "plain text", "plain text"},
        {"US-ASCII", "", ""},
        {"koi8-u", "\xBD\xC1\xCE\xCF\xCB", "Ґанок"},
        {"ibm866", "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет"},
        {"shift_jis", "\x93\xFA\x96\x7B", "日本"},
        {"gb2312", "\xD6\xD0\xCE\xC4", "中文"},
        {"big5", "\xA4\xA4\xA4\xE5", "中文"},
    };
    for (const Case& c : cases) {
        const Converted converted = Convert(c.charset, c.bytes);
        EXPECT_EQ(converted.result, Result::Converted) << c.charset;
        EXPECT_EQ(converted.utf8, c.utf8) << c.charset;
    }
}

TEST(TextConverter, KnowsNoCharsetOfAnotherName)
{
    // Names must match exactly, with no trimming of spaces or newlines. The //TRANSLIT and
    // //IGNORE endings are options to iconv, which would change how bad bytes are treated if they
    // passed through. On Windows, code page 0 means the system's default, so cp0 must not be taken
    // for a charset.
    for (const char* charset : {"x-no-such-charset", "", "utf-9", "utf-8//TRANSLIT", "utf-8//IGNORE", "koi8-r ",
                                " utf-8", "utf-8\n", "cp0", "windows-", "iso-8859-99"}) {
        const Converted converted = Convert(charset, "abc");
        EXPECT_EQ(converted.result, Result::UnknownCharset) << '"' << charset << '"';
        EXPECT_EQ(converted.utf8, "") << '"' << charset << '"';
    }
}

TEST(TextConverter, FailsOnBytesThatAreNoTextInTheCharset)
{
    // The first and last rows begin with valid text, yet the output must still be empty: a failed
    // conversion hands back no partial result.
    const struct Case {
        const char* charset;
        std::string bytes;
    } cases[] = {
        {"utf-8", "a\xC3("},              // a lead byte without its continuation
        {"utf-8", "\x80"},                // a stray continuation byte
        {"utf-8", "\xE2\x82"},            // a sequence cut short at the end
        {"utf-8", "\xC0\xAF"},            // an overlong form of '/'
        {"utf-8", "\xED\xA0\x80"},        // a surrogate
        {"us-ascii", "caf\xE9"},          // no 8-bit byte is ASCII
    };
    for (const Case& c : cases) {
        const Converted converted = Convert(c.charset, c.bytes);
        EXPECT_EQ(converted.result, Result::InvalidBytes) << c.charset << " " << c.bytes;
        EXPECT_EQ(converted.utf8, "") << c.charset << " " << c.bytes;
    }
}

TEST(TextConverter, ReplacesBytesThatAreNoTextWhenAsked)
{
    // Only the lead byte C3 is replaced, by EF BF BD, the UTF-8 form of U+FFFD. The bracket after
    // it is no continuation byte but good text, so it must survive.
    const Converted utf8 = Convert("utf-8", "a\xC3(b", Invalid::Replace);
    EXPECT_EQ(utf8.result, Result::Converted);
    EXPECT_EQ(utf8.utf8, "a\xEF\xBF\xBD(b");

    const Converted ascii = Convert("us-ascii", "caf\xE9!", Invalid::Replace);
    EXPECT_EQ(ascii.result, Result::Converted);
    EXPECT_EQ(ascii.utf8, "caf\xEF\xBF\xBD!");

    // What is text stays as it is, to the last byte.
    const Converted cut = Convert("utf-8", "ok\xE2\x82", Invalid::Replace);
    // How many marks stand for the two leftover bytes is left open: the checks ask only that "ok"
    // is kept and at least one mark follows.
    EXPECT_EQ(cut.result, Result::Converted);
    EXPECT_EQ(cut.utf8.substr(0, 2), "ok");
    EXPECT_NE(cut.utf8.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(TextConverter, ConvertsLongTextsWhole)
{
    // Each round adds 7 bytes of input and 13 of output, as the six letters take two bytes each in
    // UTF-8. That makes 35000 bytes in and 65000 out, so a converter working in pieces must join
    // them without loss, and an output buffer sized like the input would be too small.
    std::string koi8;
    std::string utf8;
    for (int i = 0; i < 5000; ++i) {
        koi8 += "\xF0\xD2\xC9\xD7\xC5\xD4 ";
        utf8 += "Привет ";
    }
    const Converted converted = Convert("koi8-r", koi8);
    EXPECT_EQ(converted.result, Result::Converted);
    EXPECT_EQ(converted.utf8, utf8);
}

}  // namespace
