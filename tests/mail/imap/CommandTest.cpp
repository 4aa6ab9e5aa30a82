// Commands as the client sends them: each string in the form that carries it, literals in
// the pieces the server's continuation requests separate, and never a line break.
#include "mail/imap/Command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/imap/Response.h"

namespace {

using namespace std::string_literals;
using imap::Command;
using imap::LiteralPlus;
using Pieces = std::vector<std::string>;

// Four letters of two bytes each. A literal's size counts bytes, not letters, so this user is
// announced as {8} and the six-letter password as {12}.
const std::string kUser = "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82";              // "тест", 8 bytes
const std::string kPass = "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c";  // "пароль", 12 bytes

// Each piece returned is what may go out before the client has to wait for a continuation. The
// checks are EXPECT because a fatal ASSERT can't stand in a function that returns a value.
Pieces Login(const std::string& user, const std::string& pass, LiteralPlus literalPlus)
{
    Command login("a1", "LOGIN", literalPlus);
    EXPECT_TRUE(login.AddString(user));
    EXPECT_TRUE(login.AddString(pass));
    return login.Pieces();
}

TEST(ImapCommand, SendsEachStringInTheLeastFormThatCarriesIt)
{
    // Quotes carry up to 1000 bytes: 999 letters and a space are quoted, 1000 letters and a space
    // become {1001}. It is the space that rules out an atom, so 5000 letters without one stay
    // bare.
    const std::pair<std::string, std::string> cases[] = {
        {"test", "a1 X test\r\n"},
        {"user@mail.test", "a1 X user@mail.test\r\n"},
        {"a]b+c$&~", "a1 X a]b+c$&~\r\n"},
        {"", "a1 X \"\"\r\n"},
        {"two words", "a1 X \"two words\"\r\n"},
        {"q\"uo\\te", "a1 X \"q\\\"uo\\\\te\"\r\n"},
        {"(){%*", "a1 X \"(){%*\"\r\n"},
        {"NIL", "a1 X \"NIL\"\r\n"},  // as an atom it would read as no string at all
        {"nil", "a1 X \"nil\"\r\n"},
        {"tab\there", "a1 X \"tab\there\"\r\n"},
        {std::string(1000, 'p') + " ", "a1 X {1001}\r\n"},  // too long to quote
        {std::string(999, 'p') + " ", "a1 X \"" + std::string(999, 'p') + " \"\r\n"},
        {std::string(5000, 'p'), "a1 X " + std::string(5000, 'p') + "\r\n"},  // an atom of any length
    };
    for (const auto& [value, sent] : cases) {
        Command command("a1", "X");
        ASSERT_TRUE(command.AddString(value));
        // For the 1001-byte value the first piece ends at the announcement; the bytes themselves
        // belong to the piece after it.
        EXPECT_EQ(command.Pieces().front(), sent) << value;
    }
}

TEST(ImapCommand, SendsUtf8AsALiteralInPiecesOrAtOnceWithLiteralPlus)
{
    EXPECT_EQ(Login("test", "secret", LiteralPlus::None), (Pieces{"a1 LOGIN test secret\r\n"}));
    // A piece ends at each announcement, and the next begins with that literal's bytes and runs on
    // to the next announcement: two literals, three pieces. With '+' nothing is waited for, so all
    // of it is one piece.
    EXPECT_EQ(Login(kUser, kPass, LiteralPlus::None),
              (Pieces{"a1 LOGIN {8}\r\n", kUser + " {12}\r\n", kPass + "\r\n"}));
    EXPECT_EQ(Login(kUser, kPass, LiteralPlus::Any), (Pieces{"a1 LOGIN {8+}\r\n" + kUser + " {12+}\r\n" + kPass + "\r\n"}));
    EXPECT_EQ(Login(kUser, kPass, LiteralPlus::UpTo4096),
              (Pieces{"a1 LOGIN {8+}\r\n" + kUser + " {12+}\r\n" + kPass + "\r\n"}));
    EXPECT_EQ(Login("test", kPass, LiteralPlus::None), (Pieces{"a1 LOGIN test {12}\r\n", kPass + "\r\n"}));

    // LITERAL- takes at most 4096 bytes without waiting.
    const std::string long4096 = kPass + std::string(4096 - kPass.size(), 'x');
    // One byte past the bound changes the form back to a plain {4097}, and the value moves to a
    // second piece.
    const std::string long4097 = long4096 + "x";
    EXPECT_EQ(Login("test", long4096, LiteralPlus::UpTo4096), (Pieces{"a1 LOGIN test {4096+}\r\n" + long4096 + "\r\n"}));
    EXPECT_EQ(Login("test", long4097, LiteralPlus::UpTo4096),
              (Pieces{"a1 LOGIN test {4097}\r\n", long4097 + "\r\n"}));
    EXPECT_EQ(Login("test", long4097, LiteralPlus::Any), (Pieces{"a1 LOGIN test {4097+}\r\n" + long4097 + "\r\n"}));
}

TEST(ImapCommand, RefusesLineBreaksAndNulsInAnyForm)
{
    // The s suffix keeps the bytes after a NUL; without it "a\0b" would arrive as "a" and be
    // accepted. The last value would otherwise put a second command on the wire.
    for (const std::string& bad : {"a\rb"s, "a\nb"s, "\r\n"s, "a\0b"s, kPass + "\n", "x y\r\na2 DELETE INBOX"s}) {
        Command command("a1", "LOGIN");
        ASSERT_TRUE(command.AddString("test"));
        EXPECT_FALSE(command.AddString(bad));
        EXPECT_FALSE(command.AddMailbox(bad));
        EXPECT_FALSE(command.AddText(bad));
        EXPECT_EQ(command.Pieces(), (Pieces{"a1 LOGIN test\r\n"})) << "nothing of a refused value is added";
    }
}

TEST(ImapCommand, NamesMailboxesInModifiedUtf7)
{
    // The name is encoded first and its form chosen afterwards, so spaces left in the result still
    // call for quotes. U+00DC is the bits 000000 001101 1100, padded to four sixes with no '='
    // sign: "ANw". A plain '&' becomes "&-", and ',' stands where base64 has '/'.
    const std::pair<std::string, std::string> names[] = {
        {"INBOX", "INBOX"},
        {"inbox", "INBOX"},
        {"Work", "Work"},
        {"A&B", "A&-B"},
        {"~peter/mail/\xe5\x8f\xb0\xe5\x8c\x97/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
        {"\xd0\x92\xd1\x85\xd0\xbe\xd0\xb4\xd1\x8f\xd1\x89\xd0\xb8\xd0\xb5", "&BBIERQQ+BDQETwRJBDgENQ-"},
        {"\xc3\x9cn\xc3\xaf" "code/\xc3\xbc", "&ANw-n&AO8-code/&APw-"},
        {"Spam \xf0\x9f\x90\x9f box", "\"Spam &2D3cHw- box\""},  // beyond U+FFFF: a surrogate pair
        {"Tab\there", "Tab&AAk-here"},
    };
    for (const auto& [utf8, sent] : names) {
        Command examine("a2", "EXAMINE");
        ASSERT_TRUE(examine.AddMailbox(utf8)) << utf8;
        EXPECT_EQ(examine.Pieces(), (Pieces{"a2 EXAMINE " + sent + "\r\n"})) << utf8;
    }
    // A byte UTF-8 has no use for, a character cut short, an overlong '/', an encoded surrogate
    // and a NUL.
    for (const std::string& bad : {"\xff"s, "a\xd0"s, "\xc0\xaf"s, "\xed\xa0\x80"s, "\0"s}) {
        Command examine("a2", "EXAMINE");
        EXPECT_FALSE(examine.AddMailbox(bad));
        std::string encoded;
        EXPECT_FALSE(imap::EncodeMailboxName(bad, encoded));
    }
}

TEST(ImapCommand, AddsTheCallersOwnTextAsItStands)
{
    // AddString would put these parentheses in quotes, and the server would then read a string
    // where it expects a list.
    Command fetch("a5", "UID FETCH", LiteralPlus::Any);
    ASSERT_TRUE(fetch.AddText("1:*"));
    ASSERT_TRUE(fetch.AddText("(UID BODY.PEEK[HEADER.FIELDS (FROM SUBJECT)])"));
    EXPECT_EQ(fetch.Pieces(), (Pieces{"a5 UID FETCH 1:* (UID BODY.PEEK[HEADER.FIELDS (FROM SUBJECT)])\r\n"}));
    EXPECT_EQ(Command("a6", "IDLE").Pieces(), (Pieces{"a6 IDLE\r\n"}));
}

TEST(ImapCommand, TakesLiteralPlusFromTheCapabilities)
{
    EXPECT_EQ(imap::LiteralPlusOf({"IMAP4rev1", "LITERAL+", "IDLE"}), LiteralPlus::Any);
    EXPECT_EQ(imap::LiteralPlusOf({"IMAP4rev1", "literal+"}), LiteralPlus::Any);
    EXPECT_EQ(imap::LiteralPlusOf({"IMAP4rev1", "LITERAL-"}), LiteralPlus::UpTo4096);
    // The wider permission wins whatever the order of the two.
    EXPECT_EQ(imap::LiteralPlusOf({"LITERAL-", "LITERAL+"}), LiteralPlus::Any);
    EXPECT_EQ(imap::LiteralPlusOf({"IMAP4rev1", "LITERAL"}), LiteralPlus::None);
    EXPECT_EQ(imap::LiteralPlusOf({}), LiteralPlus::None);
}

}  // namespace
