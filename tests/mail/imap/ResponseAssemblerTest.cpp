// Putting a response together from its lines and literals, as a reader reads them.
#include "mail/imap/ResponseAssembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mail/imap/Response.h"

namespace {

using imap::ResponseAssembler;
using Next = ResponseAssembler::Next;

TEST(ImapLiteralAtLineEnd, IsFoundWhereDataMayHoldOne)
{
    // first is true for the line that opens a response and false for one that follows a literal.
    // size counts just where literal is true.
    struct Case {
        std::string line;
        bool first;
        bool literal;
        std::uint64_t size;
    };
    // A size past 64 bits is held at UINT64_MAX. Were it to wrap, 18446744073709551616 would come
    // out as 0, and the reader would take the literal's bytes for lines. Leading zeros are
    // allowed, so {007} is 7, and so is a '+' after the digits, but nothing else may stand between
    // the braces or after them.
    const Case cases[] = {
        {"* 2 FETCH (UID 2 BODY[] {290}", true, true, 290},
        {"* 1 FETCH (UID 1 BODY[HEADER.FIELDS (FROM SUBJECT)] {77}", true, true, 77},
        {"* 1 FETCH (BODY[] {0}", true, true, 0},
        {"* LIST () \"/\" {12+}", true, true, 12},
        {"M\xd0\xb0 NIL \"alice\" \"mail.test\")) (({10}", false, true, 10},
        {"* 1 FETCH (BODY[] {007}", true, true, 7},
        {"* 1 FETCH (BODY[] {18446744073709551615}", true, true, UINT64_MAX},
        {"* 1 FETCH (BODY[] {18446744073709551616}", true, true, UINT64_MAX},
        {"* 1 FETCH (BODY[] {99999999999999999999999999}", true, true, UINT64_MAX},
        // Status responses and continuations hold text, whatever it ends in.
        {"a1 NO over quota {5}", true, false, 0},
        {"a1 ok {5}", true, false, 0},
        {"* OK [ALERT] {5}", true, false, 0},
        {"* BYE see you {5}", true, false, 0},
        {"* PREAUTH {5}", true, false, 0},
        {"+ {5}", true, false, 0},
        {"+{5}", true, false, 0},
        // ... but not after a literal: that line is inside data.
        {"a1 NO over quota {5}", false, true, 5},
        {"+ {5}", false, true, 5},
        // A tagged BYE is no status response.
        {"a1 BYE {5}", true, true, 5},
        // No announcement.
        {"* 1 FETCH (UID 1)", true, false, 0},
        {"* 1 FETCH (BODY[] {}", true, false, 0},
        {"* 1 FETCH (BODY[] {+}", true, false, 0},
        {"* 1 FETCH (BODY[] {5++}", true, false, 0},
        {"* 1 FETCH (BODY[] {-5}", true, false, 0},
        {"* 1 FETCH (BODY[] {5 }", true, false, 0},
        {"* 1 FETCH (BODY[] 5}", true, false, 0},
        {"* 1 FETCH (BODY[] {5} ", true, false, 0},
        {"}", true, false, 0},
        {"", true, false, 0},
        {"", false, false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t size = 12345;
        EXPECT_EQ(imap::EndsInLiteral(c.line, c.first, size), c.literal) << c.line;
        if (c.literal) {
            EXPECT_EQ(size, c.size) << c.line;
        }
    }
}

// Feeds a response's lines and literals as a reader meets them; what AddLine and
// AddLiteral said at each step.
std::vector<Next> Feed(ResponseAssembler& assembler, const std::vector<std::string>& parts)
{
    std::vector<Next> said;
    // A response begins with a line. After that each answer picks the method for the next part, so
    // a test can't pass a literal where the assembler asked for a line, or the reverse.
    Next next = Next::Line;
    for (const std::string& part : parts) {
        next = next == Next::Literal ? assembler.AddLiteral(part) : assembler.AddLine(part);
        said.push_back(next);
    }
    return said;
}

TEST(ImapResponseAssembler, JoinsLinesAndLiteralsAsTheyCame)
{
    // Dovecot's ENVELOPE: three literals in the middle of lists, the last line long.
    const std::string name = "\xd0\x90\xd0\xbb\xd0\xb8\xd1\x81\xd0\xb0";
    // The name is five letters in ten bytes, hence {10}. The body is 15 bytes: "Hi", "{3}", ")"
    // and "." with four line ends. Its "{3}" looks like an announcement but sits inside the
    // counted bytes, so it must not start another literal.
    const std::vector<std::string> parts = {
        "* 1 FETCH (UID 1 ENVELOPE (NIL \"s\" (({10}", name,
        " NIL \"alice\" \"mail.test\")) (({10}", name,
        " NIL \"alice\" \"mail.test\")) NIL NIL NIL NIL NIL NIL) BODY[] {15}", "Hi\r\n{3}\r\n)\r\n.\r\n",
        ")",
    };
    // The first bound is for one literal, the second for the whole response.
    ResponseAssembler assembler(1000, 10000);
    EXPECT_EQ(Feed(assembler, parts), (std::vector<Next>{Next::Literal, Next::Line, Next::Literal, Next::Line,
                                                         Next::Literal, Next::Line, Next::Complete}));
    // Lines are passed in without their line ends, so the assembler puts CR LF back after each
    // announcement, where the parser requires it. Nothing is added after a literal or after the
    // last line.
    const std::string whole = "* 1 FETCH (UID 1 ENVELOPE (NIL \"s\" (({10}\r\n" + name +
                              " NIL \"alice\" \"mail.test\")) (({10}\r\n" + name +
                              " NIL \"alice\" \"mail.test\")) NIL NIL NIL NIL NIL NIL) BODY[] {15}\r\n"
                              "Hi\r\n{3}\r\n)\r\n.\r\n)";
    EXPECT_EQ(assembler.Text(), whole);

    // The parsed response points into the assembler's text, so its fields have to be read before
    // Clear() below empties it.
    imap::Response response;
    std::string error;
    ASSERT_TRUE(imap::ParseResponse(assembler.Text(), response, error)) << error;
    EXPECT_EQ(response.fetch.uid, 1u);
    EXPECT_EQ(response.fetch.Body("")->content.View(), "Hi\r\n{3}\r\n)\r\n.\r\n");

    // A literal that comes in pieces, one of them empty, and one of none at all.
    assembler.Clear();
    // Six bytes are due: "ab" leaves four, the empty piece leaves four still, and "cdef" leaves
    // none, which is when a line is asked for. A literal of {0} has nothing to wait for, so its
    // own line already answers Line.
    EXPECT_EQ(Feed(assembler, {"* 3 FETCH (BODY[] {6}", "ab", "", "cdef", ")"}),
              (std::vector<Next>{Next::Literal, Next::Literal, Next::Literal, Next::Line, Next::Complete}));
    EXPECT_EQ(assembler.Text(), "* 3 FETCH (BODY[] {6}\r\nabcdef)");
    assembler.Clear();
    EXPECT_EQ(Feed(assembler, {"* 3 FETCH (BODY[] {0}", " UID 4)"}), (std::vector<Next>{Next::Line, Next::Complete}));
    EXPECT_EQ(assembler.Text(), "* 3 FETCH (BODY[] {0}\r\n UID 4)");
    // Bytes beyond the literal are not taken: they belong to the next line.
    assembler.Clear();
    EXPECT_EQ(Feed(assembler, {"* 3 FETCH (BODY[] {2}", "abc"}), (std::vector<Next>{Next::Literal, Next::Line}));
    EXPECT_EQ(assembler.Text(), "* 3 FETCH (BODY[] {2}\r\nab");
}

TEST(ImapResponseAssembler, TakesAStatusLineWholeWhateverItEndsIn)
{
    // The literal bound is 10 here, yet "{9999999}" is accepted: in a status line it is text and
    // announces nothing, so neither bound is tested against it.
    ResponseAssembler assembler(10, 100);
    for (const std::string line : {"a1 NO over quota {5}", "* OK [ALERT] type {9999999}", "+ {5}", "* 3 EXISTS"}) {
        assembler.Clear();
        EXPECT_EQ(assembler.AddLine(line), Next::Complete) << line;
        EXPECT_EQ(assembler.Text(), line);
    }
}

TEST(ImapResponseAssembler, RefusesALiteralOrAResponseBeyondItsBound)
{
    struct Case {
        std::vector<std::string> parts;
        Next last;
        std::string error;
    };
    // The three-literal cases begin alike: 19 bytes with the line end, 60 of data, 7 for the next
    // announcement and its line end, 60 more, which is 146. " {50}" brings that to 153, and 50
    // more would be 203, so it is refused at the announcement, before a byte of it arrives. "
    // {40}" fits at 193, and then the eight bytes of the last line make 201.
    const Case cases[] = {
        {{"* 1 FETCH (BODY[] {101}"}, Next::TooLarge, "a literal of 101 bytes, more than 100"},
        {{"* 1 FETCH (BODY[] {100}"}, Next::Literal, ""},
        {{"* 1 FETCH (BODY[] {99999999999999999999}"}, Next::TooLarge, "a literal of 18446744073709551615 or more bytes, more than 100"},
        {{"* 1 FETCH (BODY[] {18446744073709551615}"}, Next::TooLarge,
         "a literal of 18446744073709551615 or more bytes, more than 100"},
        // The whole response: 200 bytes at most, line ends and literals counted.
        {{std::string(201, 'x')}, Next::TooLarge, "a response longer than 200 bytes"},
        {{std::string(200, 'x')}, Next::Complete, ""},
        {{"* 1 FETCH (X {60}", std::string(60, 'y'), " {60}", std::string(60, 'z'), " {50}"}, Next::TooLarge,
         "a response longer than 200 bytes"},
        {{"* 1 FETCH (X {60}", std::string(60, 'y'), " {60}", std::string(60, 'z'), " {40}", std::string(40, 'w'), std::string(8, 'x')},
         Next::TooLarge, "a response longer than 200 bytes"},
        {{"* 1 FETCH (X {60}", std::string(60, 'y'), " {60}", std::string(60, 'z'), " {1}", "w", ")"}, Next::Complete,
         ""},
    };
    for (const Case& c : cases) {
        ResponseAssembler assembler(100, 200);
        const std::vector<Next> said = Feed(assembler, c.parts);
        EXPECT_EQ(said.back(), c.last) << c.parts[0];
        EXPECT_EQ(assembler.Error(), c.error) << c.parts[0];
        // Holds after a refusal too: what would pass the bound is not kept.
        EXPECT_LE(assembler.Text().size(), 200u);
        if (c.last == Next::TooLarge) {
            // It takes nothing more until it is cleared.
            EXPECT_EQ(assembler.AddLine("more"), Next::TooLarge);
            EXPECT_EQ(assembler.AddLiteral("more"), Next::TooLarge);
            // Clear() lifts the refusal as well as emptying the text; without it the assembler
            // would go on answering TooLarge to whatever it is given.
            assembler.Clear();
            EXPECT_EQ(assembler.AddLine("* 1 EXISTS"), Next::Complete);
            EXPECT_EQ(assembler.Text(), "* 1 EXISTS");
        }
    }
}

}  // namespace
