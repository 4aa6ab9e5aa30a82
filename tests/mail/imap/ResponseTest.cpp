// The response reader against what Dovecot 2.3 sends (the lines below are its own, from
// sessions on loopback) and against what a faulty or hostile server might send.
#include "mail/imap/Response.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using imap::Kind;
using imap::Response;
using imap::ResponseCode;
using imap::Status;
using Data = Response::Data;
using Code = ResponseCode::Name;

// A response read from its own copy of text, which its views point into.
class Parsed {
public:
    // The text is moved to the heap before it is parsed, so its address stays the same if the
    // Parsed object is moved. A short string held as a plain member keeps its bytes inside the
    // object, and a move would leave the views pointing at the old place. A failed parse is
    // reported here with its text and error, and the test goes on.
    explicit Parsed(std::string text) : m_text(std::make_unique<std::string>(std::move(text)))
    {
        std::string error;
        EXPECT_TRUE(imap::ParseResponse(*m_text, m_response, error)) << *m_text << ": " << error;
    }
    // Lets a test write r->field, also on a temporary: Parsed("...")->text may be used up to the
    // end of the full expression, but a view kept from it beyond that would dangle.
    const Response* operator->() const { return &m_response; }
    const std::string& Text() const { return *m_text; }

private:
    // Declared before the response that points into it, so it is built first and destroyed last.
    std::unique_ptr<std::string> m_text;
    Response m_response;
};

std::vector<std::string> Strings(const std::vector<std::string_view>& views)
{
    // The range constructor builds each string from its view explicitly, which std::string
    // demands. The copies can then be compared with a plain vector of strings.
    return {views.begin(), views.end()};
}

// Whether view lies inside text: a literal is handed out where it arrived, not copied.
bool Inside(std::string_view view, const std::string& text)
{
    // Both ends are checked. A view of equal bytes held elsewhere would compare equal in content
    // but fail here.
    return view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size();
}

TEST(ImapResponse, ReadsStatusResponsesWithTheirCodes)
{
    // number is 0 and codeArgument empty where the code carries none. Where there is a number, the
    // argument still holds its digits as they were sent.
    struct Case {
        std::string text;
        Kind kind;
        std::string tag;
        Status status;
        Code code;
        std::uint64_t number;
        std::string codeArgument;
        std::string humanText;
    };
    // A code is looked for just at the start of the text, so "[host:time]" further on stays in the
    // human part. None means no brackets at all, Other a code the reader has no name for, whose
    // argument is still kept, as "(UTF-8 US-ASCII)" shows. The space after ']' belongs to neither
    // the code nor the text.
    const Case cases[] = {
        {"* OK [UIDVALIDITY 1799095396] UIDs valid", Kind::Untagged, "", Status::Ok, Code::UidValidity, 1799095396,
         "1799095396", "UIDs valid"},
        {"* OK [UIDNEXT 3] Predicted next UID", Kind::Untagged, "", Status::Ok, Code::UidNext, 3, "3",
         "Predicted next UID"},
        {"* OK [UNSEEN 1] First unseen.", Kind::Untagged, "", Status::Ok, Code::Unseen, 1, "1", "First unseen."},
        {"* OK [HIGHESTMODSEQ 3] Highest", Kind::Untagged, "", Status::Ok, Code::HighestModseq, 3, "3", "Highest"},
        {"a7 OK [READ-ONLY] Examine completed (0.001 + 0.000 secs).", Kind::Tagged, "a7", Status::Ok, Code::ReadOnly,
         0, "", "Examine completed (0.001 + 0.000 secs)."},
        {"a19 OK [READ-WRITE] Select completed (0.001 + 0.000 secs).", Kind::Tagged, "a19", Status::Ok,
         Code::ReadWrite, 0, "", "Select completed (0.001 + 0.000 secs)."},
        {"a1 NO [AUTHENTICATIONFAILED] Authentication failed.", Kind::Tagged, "a1", Status::No,
         Code::AuthenticationFailed, 0, "", "Authentication failed."},
        {"a10 NO [LIMIT] Maximum number of connections from user+IP exceeded (mail_max_userip_connections=10)",
         Kind::Tagged, "a10", Status::No, Code::Limit, 0, "",
         "Maximum number of connections from user+IP exceeded (mail_max_userip_connections=10)"},
        {"x NO [UNAVAILABLE] Temporary authentication failure. [host:time]", Kind::Tagged, "x", Status::No,
         Code::Unavailable, 0, "", "Temporary authentication failure. [host:time]"},
        {"a10 OK [CLIENTBUG] Status on selected mailbox completed (0.001 + 0.000 secs).", Kind::Tagged, "a10",
         Status::Ok, Code::Other, 0, "", "Status on selected mailbox completed (0.001 + 0.000 secs)."},
        {"* OK [CLOSED] Previous mailbox closed.", Kind::Untagged, "", Status::Ok, Code::Other, 0, "",
         "Previous mailbox closed."},
        {"a16 NO Mailbox doesn't exist: Nope (0.001 + 0.000 secs).", Kind::Tagged, "a16", Status::No, Code::None, 0,
         "", "Mailbox doesn't exist: Nope (0.001 + 0.000 secs)."},
        {"a17 BAD Error in IMAP command BLAH: Unknown command (0.001 + 0.000 secs).", Kind::Tagged, "a17",
         Status::Bad, Code::None, 0, "", "Error in IMAP command BLAH: Unknown command (0.001 + 0.000 secs)."},
        {"* BYE Server shutting down.", Kind::Untagged, "", Status::Bye, Code::None, 0, "", "Server shutting down."},
        {"* BYE Logging out", Kind::Untagged, "", Status::Bye, Code::None, 0, "", "Logging out"},
        {"* PREAUTH [CAPABILITY IMAP4rev1] ready", Kind::Untagged, "", Status::Preauth, Code::Capability, 0,
         "IMAP4rev1", "ready"},
        {"* OK Still here", Kind::Untagged, "", Status::Ok, Code::None, 0, "", "Still here"},
        {"* NO [ALERT] Quota exceeded: 95% used", Kind::Untagged, "", Status::No, Code::Alert, 0, "",
         "Quota exceeded: 95% used"},
        {"* OK [BADCHARSET (UTF-8 US-ASCII)] charsets", Kind::Untagged, "", Status::Ok, Code::Other, 0,
         "(UTF-8 US-ASCII)", "charsets"},
        // Keywords in any case, no text at all, text that ends like a literal's size,
        // text in UTF-8 and a tag of odd characters.
        {"a2 ok [uidnext 4] done", Kind::Tagged, "a2", Status::Ok, Code::UidNext, 4, "4", "done"},
        {"a3 OK", Kind::Tagged, "a3", Status::Ok, Code::None, 0, "", ""},
        {"* OK [ALERT]", Kind::Untagged, "", Status::Ok, Code::Alert, 0, "", ""},
        {"a4 NO over quota {5}", Kind::Tagged, "a4", Status::No, Code::None, 0, "", "over quota {5}"},
        {"* OK \xd0\x93\xd0\xbe\xd1\x82\xd0\xbe\xd0\xb2", Kind::Untagged, "", Status::Ok, Code::None, 0, "",
         "\xd0\x93\xd0\xbe\xd1\x82\xd0\xbe\xd0\xb2"},
        {"A.b-1] OK done", Kind::Tagged, "A.b-1]", Status::Ok, Code::None, 0, "", "done"},
        {"* OK [UIDNEXT 4294967295] the largest", Kind::Untagged, "", Status::Ok, Code::UidNext, 4294967295u,
         "4294967295", "the largest"},
    };
    for (const Case& c : cases) {
        const Parsed r(c.text);
        EXPECT_EQ(r->kind, c.kind) << c.text;
        EXPECT_EQ(r->tag, c.tag) << c.text;
        EXPECT_EQ(r->status, c.status) << c.text;
        // A status response carries no data, even when its code lists capabilities; those go to
        // code.atoms.
        EXPECT_EQ(r->data, Data::None) << c.text;
        EXPECT_EQ(r->code.name, c.code) << c.text;
        EXPECT_EQ(r->code.number, c.number) << c.text;
        EXPECT_EQ(r->code.argument, c.codeArgument) << c.text;
        EXPECT_EQ(r->text, c.humanText) << c.text;
    }
}

TEST(ImapResponse, ReadsCapabilitiesFromTheGreetingTheLoginAndTheCommand)
{
    const Parsed greeting(
        "* OK [CAPABILITY IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE LITERAL+ STARTTLS AUTH=PLAIN AUTH=LOGIN "
        "AUTH=OAUTHBEARER AUTH=XOAUTH2] Dovecot (Debian) ready.");
    EXPECT_EQ(greeting->code.name, Code::Capability);
    EXPECT_EQ(Strings(greeting->code.atoms),
              (std::vector<std::string>{"IMAP4rev1", "SASL-IR", "LOGIN-REFERRALS", "ID", "ENABLE", "IDLE", "LITERAL+",
                                        "STARTTLS", "AUTH=PLAIN", "AUTH=LOGIN", "AUTH=OAUTHBEARER", "AUTH=XOAUTH2"}));
    EXPECT_EQ(greeting->text, "Dovecot (Debian) ready.");
    // The atoms keep the server's spelling, and HasAtom ignores case when it compares whole ones.
    EXPECT_TRUE(imap::HasAtom(greeting->code.atoms, "starttls"));
    EXPECT_FALSE(imap::HasAtom(greeting->code.atoms, "ESEARCH"));

    const Parsed login(
        "a1 OK [CAPABILITY IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE SORT SORT=DISPLAY THREAD=REFERENCES "
        "THREAD=REFS THREAD=ORDEREDSUBJECT MULTIAPPEND URL-PARTIAL CATENATE UNSELECT CHILDREN NAMESPACE UIDPLUS "
        "LIST-EXTENDED I18NLEVEL=1 CONDSTORE QRESYNC ESEARCH ESORT SEARCHRES WITHIN CONTEXT=SEARCH LIST-STATUS "
        "BINARY MOVE SNIPPET=FUZZY PREVIEW=FUZZY PREVIEW STATUS=SIZE SAVEDATE LITERAL+ NOTIFY] Logged in");
    EXPECT_EQ(login->tag, "a1");
    // The count catches a split or a join at an odd atom such as SORT=DISPLAY or I18NLEVEL=1.
    EXPECT_EQ(login->code.atoms.size(), 37u);
    EXPECT_TRUE(imap::HasAtom(login->code.atoms, "ESEARCH"));
    EXPECT_EQ(login->text, "Logged in");

    // The same list sent as data: it lands in atoms, not in code.atoms, and status stays None.
    // Code that wants the capabilities has to look in the place that fits the response it got.
    const Parsed listed("* CAPABILITY IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE LITERAL+ STARTTLS "
                                   "AUTH=PLAIN AUTH=LOGIN");
    EXPECT_EQ(listed->data, Data::Capability);
    EXPECT_EQ(listed->status, Status::None);
    EXPECT_EQ(listed->atoms.size(), 10u);
    EXPECT_EQ(listed->atoms.back(), "AUTH=LOGIN");
    // A space after the last one, as some servers send.
    EXPECT_EQ(Parsed("* CAPABILITY IMAP4rev1 IDLE ")->atoms.size(), 2u);
    EXPECT_EQ(Parsed("* OK [CAPABILITY IMAP4rev1 IDLE ] hi")->code.atoms.size(), 2u);
}

TEST(ImapResponse, ReadsWhatExamineAndIdleTell)
{
    struct Case {
        std::string text;
        Data data;
        std::uint32_t number;
    };
    // The number comes before the name here, so the reader has to hold it until the name says what
    // it counts. Zero is fine for EXISTS, since a mailbox may be empty, and 4294967295 is the
    // largest value that 32 bits hold.
    const Case numbered[] = {
        {"* 2 EXISTS", Data::Exists, 2},          {"* 0 EXISTS", Data::Exists, 0},
        {"* 3 RECENT", Data::Recent, 3},          {"* 1 EXPUNGE", Data::Expunge, 1},
        {"* 4294967295 EXISTS", Data::Exists, 4294967295u}, {"* 7 exists", Data::Exists, 7},
    };
    for (const Case& c : numbered) {
        const Parsed r(c.text);
        EXPECT_EQ(r->kind, Kind::Untagged) << c.text;
        EXPECT_EQ(r->status, Status::None) << c.text;
        EXPECT_EQ(r->data, c.data) << c.text;
        EXPECT_EQ(r->number, c.number) << c.text;
    }

    // Flags keep their leading backslash, which tells a system flag from a keyword of the same
    // letters.
    const Parsed flags("* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)");
    EXPECT_EQ(flags->data, Data::Flags);
    EXPECT_EQ(Strings(flags->atoms),
              (std::vector<std::string>{"\\Answered", "\\Flagged", "\\Deleted", "\\Seen", "\\Draft"}));
    EXPECT_TRUE(Parsed("* FLAGS ()")->atoms.empty());

    // The empty list is an answer in itself: no flag can be changed for good. It is told from a
    // response without the code by code.name, since atoms is empty in both.
    const Parsed readOnly("* OK [PERMANENTFLAGS ()] Read-only mailbox.");
    EXPECT_EQ(readOnly->code.name, Code::PermanentFlags);
    EXPECT_TRUE(readOnly->code.atoms.empty());
    // "\*" is taken as a flag although no name follows its backslash, while a bare backslash is
    // refused in the malformed cases further down.
    const Parsed permitted("* OK [PERMANENTFLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft $Forwarded \\*)] Flags permitted.");
    EXPECT_EQ(Strings(permitted->code.atoms), (std::vector<std::string>{"\\Answered", "\\Flagged", "\\Deleted", "\\Seen",
                                                                       "\\Draft", "$Forwarded", "\\*"}));

    // Everything after "+ " is text. "OK" there is not read as a status, and a lone "+" without
    // its space is accepted with an empty text.
    const Parsed idling("+ idling");
    EXPECT_EQ(idling->kind, Kind::Continuation);
    EXPECT_EQ(idling->text, "idling");
    EXPECT_EQ(Parsed("+ OK")->text, "OK");
    EXPECT_EQ(Parsed("+ ")->text, "");
    EXPECT_EQ(Parsed("+")->text, "");
    EXPECT_EQ(Parsed("+ eyJzdGF0dXMiOiJpbnZhbGlkX3Rva2VuIn0=")->text, "eyJzdGF0dXMiOiJpbnZhbGlkX3Rva2VuIn0=");
}

TEST(ImapResponse, ReadsSearchAndEsearchAnswers)
{
    // The numbers are copied out as integers, so unlike the views they don't depend on the text
    // once they are read.
    EXPECT_EQ(Parsed("* SEARCH 1 2")->numbers, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(Parsed("* SEARCH")->data, Data::Search);
    // No match is a valid answer, so a caller has to tell it by data being Search and not by
    // numbers being filled.
    EXPECT_TRUE(Parsed("* SEARCH")->numbers.empty());
    EXPECT_EQ(Parsed("* SEARCH 5 ")->numbers, (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(Parsed("* SEARCH 4294967295")->numbers, (std::vector<std::uint32_t>{4294967295u}));
    // The mod-sequence in parentheses ends the list and goes to its own field; among the numbers
    // it would pass for a message.
    const Parsed modseq("* SEARCH 2 5 6 (MODSEQ 917162500)");
    EXPECT_EQ(modseq->numbers, (std::vector<std::uint32_t>{2, 5, 6}));
    EXPECT_EQ(modseq->searchModseq, 917162500u);

    // The tag names the command this answers, which matters as the response itself is untagged.
    const Parsed dovecot("* ESEARCH (TAG \"a9\") UID MIN 1 MAX 2 ALL 1:2 COUNT 2");
    EXPECT_EQ(dovecot->data, Data::Esearch);
    EXPECT_EQ(dovecot->esearch.tag, "a9");
    EXPECT_TRUE(dovecot->esearch.uid);
    EXPECT_EQ(dovecot->esearch.min, 1u);
    EXPECT_EQ(dovecot->esearch.max, 2u);
    EXPECT_EQ(dovecot->esearch.count, 2u);
    EXPECT_EQ(dovecot->esearch.all, (std::vector<imap::NumberRange>{{1, 2}}));

    const Parsed none("* ESEARCH (TAG \"a18\") UID");
    EXPECT_TRUE(none->esearch.uid);
    // A count that was not sent is absent, not zero; COUNT 0 further down gives a value of 0.
    EXPECT_FALSE(none->esearch.count.has_value());
    EXPECT_TRUE(none->esearch.all.empty());
    // The tag comes as a literal of three bytes, one of them a quote that would end a quoted
    // string early. XFUTURE is an item the reader does not know: its whole value, the list "(1
    // 2)", has to be stepped over for COUNT after it to be found.
    const Parsed ranged("* ESEARCH (TAG {3}\r\na\"b) ALL 7,3:5,9:8 MODSEQ 12 XFUTURE (1 2) COUNT 0");
    EXPECT_EQ(ranged->esearch.tag, "a\"b");
    EXPECT_FALSE(ranged->esearch.uid);
    // A single number becomes a range of one, and ends given in reverse are put in order: 9:8 is
    // {8, 9}. Whoever walks a range can then count upwards from its first number.
    EXPECT_EQ(ranged->esearch.all, (std::vector<imap::NumberRange>{{7, 7}, {3, 5}, {8, 9}}));
    EXPECT_EQ(ranged->esearch.modseq, 12u);
    EXPECT_EQ(ranged->esearch.count, 0u);
    EXPECT_FALSE(Parsed("* ESEARCH")->esearch.tag.has_value());
}

TEST(ImapResponse, ReadsStatusAnswers)
{
    // Each count is an optional of its own, since a server returns the items that were asked for
    // and the order is up to it.
    const Parsed inbox(
        "* STATUS INBOX (MESSAGES 2 RECENT 2 UIDNEXT 3 UIDVALIDITY 1799095396 UNSEEN 2 HIGHESTMODSEQ 3 SIZE 624)");
    EXPECT_EQ(inbox->data, Data::Status);
    EXPECT_EQ(inbox->mailbox.mailbox, "INBOX");
    EXPECT_EQ(inbox->mailbox.messages, 2u);
    EXPECT_EQ(inbox->mailbox.recent, 2u);
    EXPECT_EQ(inbox->mailbox.uidNext, 3u);
    EXPECT_EQ(inbox->mailbox.uidValidity, 1799095396u);
    EXPECT_EQ(inbox->mailbox.unseen, 2u);
    EXPECT_EQ(inbox->mailbox.highestModseq, 3u);
    EXPECT_EQ(inbox->mailbox.size, 624u);

    // The escapes are undone in the name. APPENDLIMIT has no field here, so its NIL is passed
    // over.
    const Parsed quoted("* STATUS \"Sent \\\"Items\\\"\" (UIDNEXT 9 APPENDLIMIT NIL)");
    EXPECT_EQ(quoted->mailbox.mailbox, "Sent \"Items\"");
    EXPECT_EQ(quoted->mailbox.uidNext, 9u);
    EXPECT_FALSE(quoted->mailbox.messages.has_value());
    // The name stays in the modified UTF-7 of the wire, eight bytes as announced. It is comparable
    // with what EncodeMailboxName gives, not with a name in UTF-8.
    EXPECT_EQ(Parsed("* STATUS {8}\r\n&BBIEPQ- (MESSAGES 0)")->mailbox.mailbox, "&BBIEPQ-");
    EXPECT_EQ(Parsed("* STATUS Work ()")->mailbox.mailbox, "Work");
}

TEST(ImapResponse, ReadsFetchItemsAndHandsOutLiteralsInPlace)
{
    const Parsed sizes("* 1 FETCH (UID 1 FLAGS (\\Recent) RFC822.SIZE 334)");
    EXPECT_EQ(sizes->data, Data::Fetch);
    // number is the message's sequence number, from before the FETCH, and fetch.uid is its UID
    // from inside the list. They agree in this response by chance; the "* 3 FETCH" one below has 3
    // and 4294967295.
    EXPECT_EQ(sizes->number, 1u);
    EXPECT_EQ(sizes->fetch.uid, 1u);
    // Checked with ASSERT because the next line dereferences the optional. "FLAGS ()" below gives
    // a list that is present and empty, whereas a FETCH without FLAGS gives none.
    ASSERT_TRUE(sizes->fetch.flags.has_value());
    EXPECT_EQ(Strings(*sizes->fetch.flags), (std::vector<std::string>{"\\Recent"}));
    EXPECT_EQ(sizes->fetch.size, 334u);
    EXPECT_TRUE(sizes->fetch.bodies.empty());

    const Parsed noFlags("* 3 FETCH (FLAGS () UID 4294967295)");
    EXPECT_TRUE(noFlags->fetch.flags->empty());
    EXPECT_EQ(noFlags->fetch.uid, 4294967295u);
    const Parsed modseq("* 1 FETCH (UID 1 MODSEQ (5) FLAGS (\\Recent))");
    EXPECT_EQ(modseq->fetch.modseq, 5u);

    const std::string header =
        "* 1 FETCH (UID 1 BODY[HEADER.FIELDS (FROM SUBJECT)] {77}\r\n"
        "From: \xd0\x90\xd0\xbb\xd0\xb8\xd1\x81\xd0\xb0 <alice@mail.test>\r\n"
        "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=\r\n\r\n)";
    const Parsed headers(header);
    // Body() finds a section whatever the case it is asked in, and gives a null pointer if there
    // is none, so the ASSERT has to come before its fields are read. The section keeps the
    // server's own spelling.
    const imap::BodySection* fields = headers->fetch.Body("header.fields (from subject)");
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->section, "HEADER.FIELDS (FROM SUBJECT)");
    // 77 bytes are 36 for the From line, 39 for the Subject line and 2 for the empty one. The
    // expected bytes are cut from the input by that size, so the ')' that closes the FETCH stays
    // out.
    EXPECT_EQ(fields->content.View(), header.substr(header.find("From:"), 77));
    EXPECT_TRUE(Inside(fields->content.View(), headers.Text()));

    // The bytes of a message may look like anything at all, a FETCH's end among them.
    const std::string message = "Subject: two\r\n\r\n) UID 9 {3}\r\n\0\r\n.\r\n"s;
    // The size is taken from the message, so a change to it can't leave a wrong announcement
    // behind. The s suffix above is needed for the NUL to be part of it and not its end.
    const std::string whole = "* 2 FETCH (UID 2 BODY[] {" + std::to_string(message.size()) + "}\r\n" + message + ")";
    const Parsed body(whole);
    EXPECT_EQ(body->fetch.uid, 2u);
    ASSERT_NE(body->fetch.Body(""), nullptr);
    EXPECT_EQ(body->fetch.Body("")->content.View(), message);
    EXPECT_TRUE(Inside(body->fetch.Body("")->content.View(), body.Text()));
    // BODY[] holds the whole message, text included, but it is found under the empty name alone.
    EXPECT_EQ(body->fetch.Body("TEXT"), nullptr);

    // "<0>" is the offset the part starts at and is kept in origin; the section's name is still
    // the empty one.
    const Parsed partial("* 1 FETCH (UID 1 BODY[]<0> {10}\r\nReturn-Pat)");
    EXPECT_EQ(partial->fetch.Body("")->origin, 0u);
    EXPECT_EQ(partial->fetch.Body("")->content.View(), "Return-Pat");

    // Three ways to give a value. In the quoted one the backslashes are undone, so the result is
    // not a stretch of the text that arrived. NIL and {0} both look empty when viewed, and IsNil()
    // is what tells a part the server does not have from a part with nothing in it.
    const Parsed forms("* 4 FETCH (BODY[1.MIME] \"a\\\\b \\\"c\\\"\" BODY[2] NIL BODY[3] {0}\r\n UID 8)");
    ASSERT_EQ(forms->fetch.bodies.size(), 3u);
    EXPECT_EQ(forms->fetch.bodies[0].content.View(), "a\\b \"c\"");
    EXPECT_TRUE(forms->fetch.bodies[1].content.IsNil());
    EXPECT_FALSE(forms->fetch.bodies[2].content.IsNil());
    EXPECT_EQ(forms->fetch.bodies[2].content.View(), "");
    EXPECT_EQ(forms->fetch.uid, 8u);
}

TEST(ImapResponse, SkipsFetchItemsItDoesNotRead)
{
    // Dovecot's answer to INTERNALDATE ENVELOPE BODYSTRUCTURE: literals inside lists.
    const std::string name = "\xd0\x90\xd0\xbb\xd0\xb8\xd1\x81\xd0\xb0";
    // Stepping over the ENVELOPE takes more than counting parentheses: each name is a ten-byte
    // literal that has to be passed by its size. Items wanted stand on both sides of what is
    // skipped, so a skip that stops too early or too late would lose RFC822.SIZE.
    const Parsed r(
        "* 1 FETCH (UID 1 INTERNALDATE \"04-Jan-2027 20:43:16 +0000\" ENVELOPE (NIL \"=?UTF-8?B?0J/RgNC40LLQtdGC?=\" "
        "(({10}\r\n" + name + " NIL \"alice\" \"mail.test\")) (({10}\r\n" + name +
        " NIL \"alice\" \"mail.test\")) (({10}\r\n" + name +
        " NIL \"alice\" \"mail.test\")) NIL NIL NIL NIL NIL) BODYSTRUCTURE (\"text\" \"plain\" (\"charset\" "
        "\"us-ascii\") NIL NIL \"7bit\" 13 2 NIL NIL NIL NIL) RFC822.SIZE 334)");
    EXPECT_EQ(r->fetch.uid, 1u);
    EXPECT_EQ(r->fetch.size, 334u);
    EXPECT_TRUE(r->fetch.bodies.empty());
    // "~{3}" announces a literal that may hold NULs, and this one does. The s suffix covers the
    // whole text, which would otherwise end at that NUL, and the UID after it shows where reading
    // resumed.
    EXPECT_EQ(Parsed("* 1 FETCH (BINARY[1] ~{3}\r\n\0\1\2 UID 5 X-GM-LABELS (\\Inbox \"a b\"))"s)->fetch.uid, 5u);
}

TEST(ImapResponse, TellsOtherDataApartWithoutReadingIt)
{
    // The value of such data still has to be passed over correctly, as a literal in it may hold
    // line breaks. In the second LIST the five bytes are "A", CR, LF, "B" and ")", so that
    // parenthesis belongs to the literal. In the last case the two bytes are CR LF, and the ')'
    // after them closes the list.
    const std::pair<std::string, std::string> cases[] = {
        {"* ID (\"name\" \"Dovecot\")", "ID"},
        {"* NAMESPACE ((\"\" \"/\")) NIL NIL", "NAMESPACE"},
        {"* LIST (\\HasNoChildren) \"/\" INBOX", "LIST"},
        {"* LIST () \"/\" {5}\r\nA\r\nB)", "LIST"},
        {"* ENABLED CONDSTORE", "ENABLED"},
        {"* VANISHED (EARLIER) 41,43:116", "VANISHED"},
        {"* XUNKNOWN", "XUNKNOWN"},
        {"* 3 XUNKNOWN (a {2}\r\n\r\n)", "XUNKNOWN"},
    };
    for (const auto& [text, name] : cases) {
        const Parsed r(text);
        EXPECT_EQ(r->kind, Kind::Untagged) << text;
        EXPECT_EQ(r->status, Status::None) << text;
        EXPECT_EQ(r->data, Data::Other) << text;
        EXPECT_EQ(r->name, name) << text;
    }
}

TEST(ImapResponse, RefusesWhatIsMalformedAndSaysWhere)
{
    struct Case {
        std::string text;
        std::string error;
    };
    // The prefix is 13 bytes, so the 65th parenthesis stands at byte 77, which is where the error
    // points. The FETCH's own parenthesis is not counted, or the 64 of the next string would
    // already be too many.
    const std::string deep = "* 1 FETCH (X " + std::string(65, '(') + std::string(65, ')') + ")";
    const std::string deepEnough = "* 1 FETCH (X " + std::string(64, '(') + std::string(64, ')') + ")";
    // Offsets count from 0. A value out of range is reported where it begins: in "* OK [UIDNEXT
    // 4294967296] x" that is byte 14. Something absent is reported where it was expected, which
    // may be the very end: "* 3" has three bytes and fails at byte 3. A literal that runs past the
    // end is reported at its first data byte, 24 for the {10} with six bytes left. A change in how
    // far the reader gets before it gives up shows up here as another number.
    const Case cases[] = {
        {"", "expected a response at byte 0"},
        {"*", "expected a space at byte 1"},
        {"* ", "expected a status or the name of data at byte 2"},
        {"a1", "expected a space at byte 2"},
        {"a1 BYE done", "expected OK, NO or BAD after the tag at byte 6"},
        {"a1 PREAUTH done", "expected OK, NO or BAD after the tag at byte 10"},
        {"a1 FETCH (UID 1)", "expected OK, NO or BAD after the tag at byte 8"},
        {"(a) OK", "expected a tag, '*' or '+' at byte 0"},
        {"a1 OKAY", "expected OK, NO or BAD after the tag at byte 7"},
        {"* 0 EXPUNGE", "message number 0 at byte 4"},
        {"* 0 FETCH (UID 1)", "message number 0 at byte 4"},
        {"* 4294967296 EXISTS", "a number beyond 32 bits at byte 2"},
        {"* 99999999999999999999999 EXISTS", "a number beyond 32 bits at byte 2"},
        {"* 3 EXISTS now", "expected the end of the response at byte 10"},
        {"* 3", "expected a space at byte 3"},
        {"* 3 ", "expected the name of data after its number at byte 4"},
        {"* OK [UIDVALIDITY 0] x", "a zero where only a number from 1 may stand at byte 18"},
        {"* OK [UIDNEXT 4294967296] x", "a number beyond 32 bits at byte 14"},
        {"* OK [UIDNEXT x] y", "expected a number at byte 14"},
        {"* OK [UNSEEN]1 x", "expected a space and the code's argument at byte 12"},
        {"* OK [UIDVALIDITY] x", "expected a space and the code's argument at byte 17"},
        {"a1 OK [CAPABILITY] x", "expected a space and the code's argument at byte 17"},
        {"* OK [HIGHESTMODSEQ 0] x", "a zero where only a number from 1 may stand at byte 20"},
        {"* OK [UIDNEXT 4 y", "expected ']' to end the response code at byte 15"},
        {"* OK [", "expected the name of a response code at byte 6"},
        {"* OK [ALERT x", "expected ']' to end the response code at byte 13"},
        {"* OK [PERMANENTFLAGS (\\Seen] x", "expected a space at byte 27"},
        {"* OK fine\r\n* OK more", "a line break or NUL in a response's text at byte 9"},
        {std::string("* OK a\0b", 8), "a line break or NUL in a response's text at byte 6"},
        {"+ go\nahead", "a line break or NUL in a response's text at byte 4"},
        {"* FLAGS (\\Seen", "expected a space at byte 14"},
        {"* FLAGS (\\ \\Seen)", "expected a flag's name after '\\' at byte 10"},
        {"* FLAGS \\Seen", "expected '(' to begin a list of flags at byte 8"},
        {"* SEARCH 1 x", "expected a number at byte 11"},
        {"* SEARCH 0", "a zero where only a number from 1 may stand at byte 9"},
        {"* SEARCH 1  2", "expected a number at byte 11"},
        {"* SEARCH 1 (MODSEQ x)", "expected a number at byte 19"},
        {"* ESEARCH ALL 1:*", "expected a number at byte 16"},
        {"* ESEARCH MIN 0", "a zero where only a number from 1 may stand at byte 14"},
        {"* ESEARCH (TAG a1) COUNT 1", "expected a quoted string at byte 15"},
        {"* STATUS INBOX (UIDNEXT 0)", "a zero where only a number from 1 may stand at byte 24"},
        {"* STATUS INBOX (MESSAGES)", "expected a space at byte 24"},
        {"* STATUS INBOX MESSAGES 1", "expected '(' to begin the mailbox's counts at byte 15"},
        {"* STATUS (MESSAGES 1)", "expected an atom or a string at byte 9"},
        {"* 1 FETCH UID 1", "expected '(' to begin the items of a FETCH at byte 10"},
        {"* 1 FETCH (UID 1", "expected a space at byte 16"},
        {"* 1 FETCH (UID 0)", "a zero where only a number from 1 may stand at byte 15"},
        {"* 1 FETCH (UID 4294967296)", "a number beyond 32 bits at byte 15"},
        {"* 1 FETCH (UID 1 UID 2)", "a FETCH item given twice at byte 17"},
        {"* 1 FETCH (FLAGS () FLAGS ())", "a FETCH item given twice at byte 20"},
        {"* 1 FETCH (RFC822.SIZE 9223372036854775808)", "a number beyond 63 bits at byte 23"},
        {"* 1 FETCH (UID 1) extra", "expected the end of the response at byte 17"},
        {"* 1 FETCH ()x", "expected the end of the response at byte 12"},
        {"* 1 FETCH (BODY[] {10}\r\nshort)", "a literal longer than the rest of the response at byte 24"},
        {"* 1 FETCH (BODY[] {5}abcde)", "expected CR LF after a literal's size at byte 21"},
        {"* 1 FETCH (BODY[] {5}\nabcde)", "expected CR LF after a literal's size at byte 21"},
        {"* 1 FETCH (BODY[] {x}\r\n)", "expected a number at byte 19"},
        {"* 1 FETCH (BODY[] {99999999999999999999}\r\n)", "a number beyond 63 bits at byte 19"},
        {"* 1 FETCH (BODY[] \"open)", "expected the quote that ends a quoted string at byte 24"},
        {"* 1 FETCH (BODY[] \"a\\nb\")", "expected '\"' or '\\' after a backslash in a quoted string at byte 21"},
        {"* 1 FETCH (BODY[] \"a\r\nb\")", "a line break or NUL in a quoted string at byte 20"},
        {"* 1 FETCH (BODY[] NOTNIL)", "expected a string or NIL at byte 18"},
        {"* 1 FETCH (BODY[HEADER.FIELDS (FROM) UID 1)", "a ')' without its '(' in a body section at byte 42"},
        {"* 1 FETCH (BODY[)] NIL)", "a ')' without its '(' in a body section at byte 16"},
        {"* 1 FETCH (BODY[]<x> NIL)", "expected a number at byte 18"},
        {"* 1 FETCH (BODY[]<1 NIL)", "expected '>' after a partial fetch's offset at byte 19"},
        {"* 1 FETCH (UID1)", "expected a space at byte 15"},
        {"* 1 FETCH (BODY[HEADER.FIELDS (FROM)", "expected ']' to end the body section at byte 36"},
        {"* 1 FETCH (MODSEQ 5)", "expected '(' before the mod-sequence at byte 18"},
        {deep, "lists nested deeper than 64 at byte 77"},
        {"* LIST () \"/\" \"a\r\nb\"", "a line break or NUL in a quoted string at byte 16"},
        {"* LIST () \"/\" {3}\r\nab", "a literal longer than the rest of the response at byte 19"},
        {"* XUNKNOWN a\r\nb", "a line break or NUL outside a literal at byte 12"},
    };
    for (const Case& c : cases) {
        // A new response for each case, so that nothing set by the one before can affect it.
        Response r;
        std::string error;
        EXPECT_FALSE(imap::ParseResponse(c.text, r, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // The constructor of Parsed checks that 64 levels are accepted, which pins the bound from its
    // other side.
    const Parsed deepest(deepEnough);
    EXPECT_EQ(deepest->data, Data::Fetch);
}

TEST(ImapResponse, ClearsWhatAnEarlierResponseLeft)
{
    // One response is used for all four parses, as a client's read loop might do. Whatever a parse
    // doesn't set has to be reset, or the UID, flags and body of the FETCH would seem to belong to
    // the EXISTS.
    Response r;
    std::string error;
    ASSERT_TRUE(imap::ParseResponse("* 1 FETCH (UID 7 FLAGS (\\Seen) BODY[] {1}\r\nx)", r, error));
    ASSERT_TRUE(imap::ParseResponse("* 2 EXISTS", r, error));
    EXPECT_FALSE(r.fetch.uid.has_value());
    EXPECT_FALSE(r.fetch.flags.has_value());
    EXPECT_TRUE(r.fetch.bodies.empty());
    EXPECT_EQ(r.number, 2u);
    // UID 0 is refused and leaves a message in error. The parse after it must succeed and empty
    // that message, so a caller may reuse the same string without clearing it.
    EXPECT_FALSE(imap::ParseResponse("* 1 FETCH (UID 0)", r, error));
    ASSERT_TRUE(imap::ParseResponse("a1 OK done", r, error));
    EXPECT_TRUE(error.empty());
}

}  // namespace
