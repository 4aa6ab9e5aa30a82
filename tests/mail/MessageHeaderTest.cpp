/*
 * Checks how a raw mail header becomes a sender and a subject fit for display: decoded to UTF-8,
 * on one line and bounded in length. Tables of cases, grouped by theme, feed a single
 * parameterized test that calls ReadHeaderSummary with the system's converter and compares both
 * fields. A new case is therefore one more table row, with an empty string for a field that the
 * header lacks. The last test passes a converter of its own instead, to show that the charsets
 * come from whatever converter the reader is given.
 */
#include "mail/MessageHeader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/Cp1251.h"

namespace {

using platform::TextConverter;

// Headers as servers send them, read with this platform's own converter: the same
// expectations hold for iconv and for the Windows code pages.
struct HeaderCase {
    // Becomes part of the test's name, for instance
    // EncodedWords/HeaderCases.GiveSenderAndSubject/Utf8B. GoogleTest accepts letters, digits and
    // underscores there and wants names unique within one table.
    const char* name;
    std::string header;
    std::string sender;   // UTF-8
    std::string subject;  // UTF-8
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of HeaderCase.
// Without it, a failure would print the struct as raw bytes instead of the name of the case.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class HeaderCases : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderCases, GiveSenderAndSubject)
{
    const HeaderCase& c = GetParam();
    // The converter is the platform's real one, so the cases also depend on the system knowing the
    // charsets they use, such as koi8-r and iso-8859-15.
    const HeaderSummary summary = ReadHeaderSummary(c.header, platform::SystemTextConverter());
    EXPECT_EQ(summary.sender, c.sender);
    EXPECT_EQ(summary.subject, c.subject);
}

// Appends whole pieces, so a letter of several bytes is not cut. Zero or fewer times gives an
// empty string.
std::string Repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Bytes of adjacent words in one charset are joined before they are converted. In
// CharacterSplitOverFoldedWords the first word ends with the byte D0 and the second begins with
// B8; together they are one Cyrillic letter, while converted apart both halves would be invalid. A
// word that cannot be decoded stays as written, and so does the blank beside it, as UnknownCharset
// shows. Base64OfWrongLength has 9 characters, and the one left over after two groups of four
// cannot make a byte; PaddingLeftOut leaves two over, which is enough for one.
const HeaderCase kEncodedWords[] = {
    {"Utf8B",
     "From: =?utf-8?B?0JjQstCw0L0g0J/QtdGC0YDQvtCy?= <ivan@example.ru>\r\n"
     "Subject: =?UTF-8?B?0J/RgNC40LLQtdGCLCDQvNC40YAh?=\r\n",
     "Иван Петров", "Привет, мир!"},
    {"Utf8Q", "From: a@example.com\r\nSubject: =?utf-8?Q?Caf=C3=A9_au_lait?=\r\n", "a@example.com", "Café au lait"},
    {"Koi8r",
     "From: =?koi8-r?Q?=F3=C5=D2=C7=C5=CA?= <s@example.ru>\r\nSubject: =?KOI8-R?B?79Teo9Qg2sEgzcHS1A==?=\r\n",
     "Сергей", "Отчёт за март"},
    {"Windows1251AndItsAlias",
     "From: =?cp1251?Q?=CE=EB=FC=E3=E0?= <olga@example.ru>\r\n"
     "Subject: =?windows-1251?B?0fe48iDt4CDu7+vg8vM=?=\r\n",
     "Ольга", "Счёт на оплату"},
    {"Iso8859_1",
     "From: =?iso-8859-1?Q?J=F6rg_M=FCller?= <jm@example.de>\r\n"
     "Subject: =?ISO-8859-1?q?Gr=FC=DFe_aus_M=FCnchen?=\r\n",
     "Jörg Müller", "Grüße aus München"},
    {"Iso8859_5", "Subject: =?iso-8859-5?B?v+DY0tXiINjXILrY1dLQ?=\r\n", "", "Привет из Киева"},
    {"Iso8859_15HasTheEuro", "Subject: =?iso-8859-15?Q?Prix=3A_50_=A4?=\r\n", "", "Prix: 50 €"},
    {"UsAscii", "Subject: =?us-ascii?Q?Hello_world?=\r\n", "", "Hello world"},
    {"LanguageAfterTheCharset", "Subject: =?UTF-8*en?Q?Hello?= there\r\n", "", "Hello there"},
    {"PaddingLeftOut", "Subject: =?utf-8?b?0J/RgNC40LLQtdGC?= =?utf-8?b?IQ?=\r\n", "", "Привет!"},
    {"WordsInText", "Subject: Re: =?utf-8?Q?Caf=C3=A9?= tomorrow\r\n", "", "Re: Café tomorrow"},
    {"WordAgainstText", "Subject: Re:=?utf-8?Q?Caf=C3=A9?=!\r\n", "", "Re:Café!"},

    // Folded and split: the blanks between adjacent words go, and a character cut in
    // two by the words is whole again.
    {"CharacterSplitOverFoldedWords", "Subject: =?UTF-8?B?0J/RgNA=?=\r\n =?UTF-8?B?uNCy0LXRgg==?=\r\n", "",
     "Привет"},
    {"WordsOfTwoCharsetsAdjacent",
     "Subject: =?koi8-r?Q?=F3=C5=D2=C7=C5=CA?=\r\n\t=?iso-8859-1?Q?_M=FCller?=\r\n", "", "Сергей Müller"},
    {"EncodedBlankKept", "Subject: =?utf-8?Q?one_?= =?utf-8?Q?two?=\r\n", "", "one two"},
    {"FoldedPlainText", "Subject: This is\r\n  a folded\r\n\tsubject\r\n", "", "This is a folded subject"},

    // Words that do not decode stay as they stand, the text around them kept.
    {"BadBase64", "Subject: =?utf-8?B?0J/R*gNC?= and more\r\n", "", "=?utf-8?B?0J/R*gNC?= and more"},
    {"Base64OfWrongLength", "Subject: =?utf-8?B?0J/RgNC40?=\r\n", "", "=?utf-8?B?0J/RgNC40?="},
    {"BadQ", "Subject: =?utf-8?Q?100=Z5?= ok\r\n", "", "=?utf-8?Q?100=Z5?= ok"},
    {"QCutShort", "Subject: =?utf-8?Q?abc=4?=\r\n", "", "=?utf-8?Q?abc=4?="},
    {"UnknownCharset", "Subject: =?x-no-such-charset?Q?abc?= =?utf-8?Q?d?=\r\n", "", "=?x-no-such-charset?Q?abc?= d"},
    {"CharsetThatIsAnInstruction", "Subject: =?utf-8//IGNORE?Q?abc?=\r\n", "", "=?utf-8//IGNORE?Q?abc?="},
    {"UnknownEncoding", "Subject: =?utf-8?X?abc?=\r\n", "", "=?utf-8?X?abc?="},
    {"WordNeverClosed", "Subject: =?utf-8?Q?abc\r\n", "", "=?utf-8?Q?abc"},
    {"InvalidUtf8InAWord", "Subject: =?utf-8?Q?a=FFb?=\r\n", "", "a\xEF\xBF\xBD" "b"},
};
// The last case above expects U+FFFD for the invalid byte FF: bad bytes in a known charset are
// replaced, while an unknown charset leaves the word undecoded. Its literal is split before the
// "b", which would otherwise be read as another hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(EncodedWords, HeaderCases, ::testing::ValuesIn(kEncodedWords),
                         [](const auto& info) { return std::string(info.param.name); });

// Raw bytes outside ASCII, with no charset named. Bytes that are valid UTF-8 are taken as such,
// and the others are read as Windows-1251. The source is UTF-8, so Utf8ToCp1251 makes the raw
// bytes for the second kind. In the last case the plain text and the encoded word beside it are in
// different charsets, so each has to be converted by itself.
const HeaderCase kUnlabelled[] = {
    {"Utf8", "From: Пётр <p@example.ru>\r\nSubject: Счёт №42\r\n", "Пётр", "Счёт №42"},
    {"Windows1251",
     "From: " + Utf8ToCp1251("Пётр") + " <p@example.ru>\r\nSubject: " + Utf8ToCp1251("Счёт №42") + "\r\n", "Пётр",
     "Счёт №42"},
    {"Windows1251BesideAWord", "Subject: " + Utf8ToCp1251("Ответ:") + " =?utf-8?Q?Caf=C3=A9?=\r\n", "", "Ответ: Café"},
};
INSTANTIATE_TEST_SUITE_P(Unlabelled, HeaderCases, ::testing::ValuesIn(kUnlabelled),
                         [](const auto& info) { return std::string(info.param.name); });

// The bound is 200 characters, not bytes: 200 stay whole, and of 300 the first 199 are kept with
// an ellipsis as the 200th. The Cyrillic letter takes two bytes and is still cut at 199 letters.
// With 198 letters, a blank and "yyyy" the cut falls just after the blank, which is dropped.
// Eighty encoded words of three letters make 240; 199 is 66 times three and one more. In
// RawControlsGo the literals are split because "b" and "c" would extend the hex escapes.
const HeaderCase kOneLine[] = {
    {"LineBreaksAndTabsBecomeBlanks", "Subject: =?utf-8?Q?one=0D=0Atwo=09three?=\r\n", "", "one two three"},
    {"EscapesAndBellsGo", "Subject: =?utf-8?Q?=1B[31mred=1B[0m=07?=\r\n", "", "[31mred[0m"},
    {"RawControlsGo", "Subject: a\x01" "b\x7F" "c\r\n", "", "abc"},
    {"C1ControlsGo", "Subject: =?utf-8?Q?a=C2=85b=C2=9Bc?=\r\n", "", "a bc"},
    {"BidiOverrideGoes", "Subject: =?utf-8?Q?invoice=E2=80=AEfdp.exe?=\r\n", "", "invoicefdp.exe"},
    // Every kind of format character goes, the letters around each kept: zero-width
    // space and joiners, the marks of direction, the Arabic letter mark, the byte order
    // mark, a soft hyphen, an invisible operator, tags, at each end of their ranges.
    {"FormatCharactersGo",
     "From: =?utf-8?Q?P=E2=80=8Bay=E2=80=8FPal=D8=9C?= <x@example.com>\r\n"
     "Subject: " + std::string("a\u200Bb\u200Dc\u200Ed\u200Fe\u061Cf\uFEFFg\u00ADh\u2060i\u2064j\u2066k\u206Fl"
                               "\u0600m\u0605n\U000E0001o\U000E0020p\U000E007Fq\U0001D173r\U0001BCA3s\uFFF9t") +
         "\r\n",
     "PayPal", "abcdefghijklmnopqrst"},
    {"NeighboursOfFormatCharactersStay",
     "Subject: " + std::string("\u200A\u2010\u2065\u2070\uFE0F\uFFFC\U000E0100") + "x\r\n", "",
     "\u200A\u2010\u2065\u2070\uFE0F\uFFFC\U000E0100x"},
    {"BlanksCollapsed", "Subject:    lots \t  of   blanks   \r\n", "", "lots of blanks"},
    {"BoundKept", "Subject: " + Repeated("x", 200) + "\r\n", "", Repeated("x", 200)},
    {"LongAsciiCut", "Subject: " + Repeated("x", 300) + "\r\n", "", Repeated("x", 199) + "…"},
    {"LongCyrillicCutAtACharacter", "Subject: " + Repeated("ж", 250) + "\r\n", "", Repeated("ж", 199) + "…"},
    {"CutDropsTheBlankBeforeTheEllipsis", "Subject: " + Repeated("x", 198) + " yyyy\r\n", "", Repeated("x", 198) + "…"},
    {"LongEncodedCut", "Subject: " + Repeated("=?utf-8?B?0JbQttC2?= ", 80) + "\r\n", "",
     Repeated("Жжж", 66) + "Ж…"},
};
// FormatCharactersGo and NeighboursOfFormatCharactersStay belong together: the second has
// characters just outside the removed ranges, such as U+200A before U+200B and U+2010 after
// U+200F. Whoever changes a range should adjust both. For escape sequences just the control byte
// goes, so "[31m" remains as text.
INSTANTIATE_TEST_SUITE_P(OneLine, HeaderCases, ::testing::ValuesIn(kOneLine),
                         [](const auto& info) { return std::string(info.param.name); });

const char kJunkBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe:\x01\x02\0\nFrom\x80: x";
// Built with an explicit length because the bytes contain zeros: from the pointer alone the string
// would end at the first of them. The 1 taken off is the literal's own terminator. It stands above
// kFields, which copies it while being initialized.
const std::string kJunk(kJunkBytes, sizeof kJunkBytes - 1);

// Which line counts as a field, and where the header ends. A name matches in any case and may have
// a blank before its colon, but it must match whole, so "Subject-Extra" is another field. The
// first occurrence is used and the empty line stops the reading. The mbox line does contain a
// colon, in its time of day, but what precedes it is no field name; it is skipped and the Subject
// after it is still found. A folded line with no field before it is skipped too.
const HeaderCase kFields[] = {
    {"ATypicalHeader",
     "Return-Path: <ivan@example.ru>\r\n"
     "Received: from mx.example.ru (mx.example.ru [192.0.2.7])\r\n"
     "\tby pop.example.com with ESMTPS id 4f2a; Mon, 2 Mar 2026 09:14:11 +0300\r\n"
     "Date: Mon, 2 Mar 2026 09:14:02 +0300\r\n"
     "From: =?UTF-8?B?0JjQstCw0L0g0J/QtdGC0YDQvtCy?=\r\n <ivan@example.ru>\r\n"
     "To: user@example.com\r\n"
     "Subject: =?UTF-8?B?0J/RgNC40LLQtdGCLCDQvNC4?=\r\n =?UTF-8?B?0YAh?=\r\n"
     "MIME-Version: 1.0\r\n"
     "Content-Type: text/plain; charset=UTF-8\r\n"
     "\r\n",
     "Иван Петров", "Привет, мир!"},
    {"NamesInAnyCase", "SUBJECT: loud\r\nfrom: quiet@example.com\r\n", "quiet@example.com", "loud"},
    {"FirstOccurrenceWins", "Subject: first\r\nFrom: a@example.com\r\nSubject: second\r\nFrom: b@example.com\r\n",
     "a@example.com", "first"},
    {"BlankBeforeTheColon", "Subject : spaced\r\n", "", "spaced"},
    {"LongerNameIsAnotherField", "Subject-Extra: no\r\nX-From: no@example.com\r\n", "", ""},
    {"BareLineFeeds", "From: lf@example.com\nSubject: bare\n line feeds\n", "lf@example.com", "bare line feeds"},
    {"BodyIsNotRead", "From: a@example.com\r\n\r\nSubject: in the body\r\n", "a@example.com", ""},
    {"NoSubject", "From: a@example.com\r\nTo: b@example.com\r\n\r\n", "a@example.com", ""},
    {"EmptySubject", "From: a@example.com\r\nSubject:\r\n", "a@example.com", ""},
    {"NoHeaderAtAll", "", "", ""},
    {"OnlyTheEmptyLine", "\r\nFrom: a@example.com\r\n", "", ""},
    {"BinaryJunk", kJunk, "", ""},
    {"MboxLineIsNoField", "From someone@example.com Mon Mar  2 09:14:02 2026\r\nSubject: x\r\n", "", "x"},
    {"FoldBeforeAnyField", " =?utf-8?Q?stray?=\r\nSubject: x\r\n", "", "x"},
};
INSTANTIATE_TEST_SUITE_P(Fields, HeaderCases, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param.name); });

// The sender is the name of the first address that has something to show. A display name comes
// first, then a comment beside a bare address, then the address itself. A comma inside quotes does
// not separate addresses, and "\)" does not close a comment. A group's own name is passed over:
// "Friends: Anna <...>" gives "Anna", and a group without members gives an empty sender. Unclosed
// quotes or angle brackets still yield what could be read.
const HeaderCase kFrom[] = {
    {"QuotedNameWithAComma", "From: \"Иванов, Пётр\" <p@example.ru>\r\n", "Иванов, Пётр", ""},
    {"QuotedPairs", "From: \"Quote \\\"Q\\\" Person\" <q@example.com>\r\n", "Quote \"Q\" Person", ""},
    {"EncodedWordInQuotes", "From: \"=?utf-8?B?0J/RkdGC0YA=?=\" <p@example.ru>\r\n", "Пётр", ""},
    {"Comments", "From: Pete(A nice \\) chap) <pete(his account)@silly.test(his host)>\r\n", "Pete", ""},
    {"AngleAddressOnly", "From: <only@example.com>\r\n", "only@example.com", ""},
    {"BareAddress", "From: only@example.com\r\n", "only@example.com", ""},
    {"BareAddressWithItsNameInAComment", "From: root@example.com (Cron =?utf-8?Q?D=C3=A6mon?=)\r\n", "Cron Dæmon", ""},
    {"EmptyName", "From: \"\" <empty@example.com>\r\n", "empty@example.com", ""},
    {"SeveralAddresses", "From: \"Smith, John\" <js@example.com>, \"Doe, Jane\" <jd@example.com>\r\n", "Smith, John",
     ""},
    {"SeveralBareAddresses", "From: a@example.com, b@example.com\r\n", "a@example.com", ""},
    {"Group", "From: Friends: Anna <anna@example.com>, bob@example.com;\r\n", "Anna", ""},
    {"EmptyGroup", "From: undisclosed-recipients:;\r\n", "", ""},
    {"EmptyFirstEntry", "From: , <late@example.com>\r\n", "late@example.com", ""},
    {"FoldedName", "From: \"Very Long\r\n Name\" <v@example.com>\r\n", "Very Long Name", ""},
    {"QuoteNeverClosed", "From: \"Open <o@example.com>\r\n", "Open <o@example.com>", ""},
    {"AngleNeverClosed", "From: Name <n@example.com\r\n", "Name", ""},
    {"EmptyFrom", "From:\r\nSubject: s\r\n", "", "s"},
};
INSTANTIATE_TEST_SUITE_P(From, HeaderCases, ::testing::ValuesIn(kFrom),
                         [](const auto& info) { return std::string(info.param.name); });

// A converter that knows one charset of its own: the reader reaches charsets only
// through the converter it is handed.
class UpperCaseConverter final : public TextConverter {
public:
    // The unnamed parameter, which says how to treat invalid bytes, is ignored, since no input is
    // invalid for this converter.
    Result ToUtf8(const std::string& charset, const std::string& bytes, Invalid, std::string& utf8) const override
    {
        ++calls;
        // An exact comparison, so "utf-8" is unknown here as well. The test below depends on that.
        if (charset != "x-upper")
            return Result::UnknownCharset;
        utf8 = bytes;
        // Changes ASCII letters alone. The upper case in the result proves that the text went
        // through this converter and not through the system's.
        for (char& c : utf8)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return Result::Converted;
    }
    // Mutable because ToUtf8 is const in the interface and still has to count.
    mutable int calls = 0;
};

TEST(HeaderSummary, DecodesInTheCharsetsOfTheConverterItIsHanded)
{
    UpperCaseConverter converter;
    // Both encodings lead to the converter: the Q word gives "anna" and the Base64 word "hello",
    // and each comes back in upper case.
    const HeaderSummary summary = ReadHeaderSummary(
        "From: =?x-upper?Q?anna?= <a@example.com>\r\nSubject: =?x-upper?B?aGVsbG8=?= =?utf-8?Q?x?=\r\n", converter);
    EXPECT_EQ(summary.sender, "ANNA");
    // The utf-8 word stays undecoded because this converter does not know the charset; the reader
    // has no built-in exception for UTF-8 words. The blank between the two words is kept, as the
    // second one counts as plain text.
    EXPECT_EQ(summary.subject, "HELLO =?utf-8?Q?x?=");
    EXPECT_GT(converter.calls, 0);
}

}  // namespace
