/*
 * Parses one IMAP response, given without its closing CR LF, into a Response. ParseResponse resets
 * the result and runs a Parser over the bytes: Run tells continuation, untagged and tagged
 * responses apart by the first character, and the methods below it descend through the grammar,
 * sharing the position m_at and filling the Response as they go. A method returns false once
 * something does not fit, and the first failure recorded, with its byte position, is the one
 * reported. Texts, flags and capabilities are views into the input, so the bytes must outlive the
 * Response.
 */
#include "mail/imap/Response.h"

#include <utility>

namespace imap {

// NIL has its own mark so that a caller can tell "no string" from an empty one.
StringValue StringValue::Nil()
{
    StringValue value;
    value.m_nil = true;
    return value;
}

StringValue StringValue::Literal(std::string_view bytes)
{
    StringValue value;
    value.m_literal = bytes;
    return value;
}

// Takes a string of its own rather than a view, because removing the escapes yields text that may
// not stand in the input as one run.
StringValue StringValue::Quoted(std::string text)
{
    StringValue value;
    value.m_text = std::move(text);
    value.m_quoted = true;
    return value;
}

// Folds ASCII letters alone and by hand, so the result does not depend on the locale: "Inbox"
// equals "INBOX", while bytes outside A-Z and a-z must match exactly.
bool SameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool HasAtom(const std::vector<std::string_view>& atoms, std::string_view atom)
{
    for (const std::string_view& each : atoms)
        if (SameWord(each, atom))
            return true;
    return false;
}

// Returns the first body whose section matches, whatever its origin, or null when there is none.
// The pointer leads into bodies and lasts only until that vector changes.
const BodySection* Fetch::Body(std::string_view section) const
{
    for (const BodySection& body : bodies)
        if (SameWord(body.section, section))
            return &body;
    return nullptr;
}

namespace {

constexpr std::uint64_t kMost32 = 0xFFFFFFFFu;
constexpr std::uint64_t kMost63 = 0x7FFFFFFFFFFFFFFFu;

// ATOM-CHAR of RFC 3501: a printable ASCII character other than the atom specials.
bool IsAtomChar(char c)
{
    // Bytes from 0x7F up are refused, so an atom is printable 7-bit text. '[', '<' and '+' count
    // as atom characters here, which is why FetchItem and Tagged stop at them by tests of their
    // own.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F)
        return false;
    switch (c) {
    case '(': case ')': case '{': case '%': case '*': case '"': case '\\': case ']':
        return false;
    default:
        return true;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A byte that may stand outside a literal: anything but the line end's and NUL.
bool IsLineByte(char c) { return c != '\r' && c != '\n' && c != '\0'; }

struct NamedCode {
    const char* atom;
    ResponseCode::Name name;
};

constexpr NamedCode kCodes[] = {
    {"ALERT", ResponseCode::Name::Alert},
    {"AUTHENTICATIONFAILED", ResponseCode::Name::AuthenticationFailed},
    {"CAPABILITY", ResponseCode::Name::Capability},
    {"HIGHESTMODSEQ", ResponseCode::Name::HighestModseq},
    {"LIMIT", ResponseCode::Name::Limit},
    {"NOMODSEQ", ResponseCode::Name::NoModseq},
    {"PARSE", ResponseCode::Name::Parse},
    {"PERMANENTFLAGS", ResponseCode::Name::PermanentFlags},
    {"READ-ONLY", ResponseCode::Name::ReadOnly},
    {"READ-WRITE", ResponseCode::Name::ReadWrite},
    {"TRYCREATE", ResponseCode::Name::TryCreate},
    {"UIDNEXT", ResponseCode::Name::UidNext},
    {"UIDVALIDITY", ResponseCode::Name::UidValidity},
    {"UNAVAILABLE", ResponseCode::Name::Unavailable},
    {"UNSEEN", ResponseCode::Name::Unseen},
};

// A recursive-descent reader. Each method starts at m_at and leaves it just past what it read;
// m_at never goes beyond the input's size. After a false the position and the partly filled
// response are of no further use, except where a method puts m_at back itself to aim the error
// text.
class Parser {
public:
    Parser(std::string_view in, Response& response) : m_in(in), m_r(response) {}

    bool Run();
    std::string error;

private:
    bool AtEnd() const { return m_at == m_in.size(); }
    // The bound is tested first, so a look at the end of the input is simply false and callers
    // need no check of their own.
    bool Next(char c) const { return m_at < m_in.size() && m_in[m_at] == c; }
    bool Take(char c)
    {
        if (!Next(c))
            return false;
        ++m_at;
        return true;
    }
    bool Fail(const std::string& what)
    {
        // Only the first message is kept: an outer method may call Fail again with a broader text
        // after an inner one has already named the exact spot. The result is false in either case,
        // so callers can return it directly.
        if (error.empty())
            error = what + " at byte " + std::to_string(m_at);
        return false;
    }
    bool Expect(char c, const char* what) { return Take(c) || Fail(std::string("expected ") + what); }
    bool Space() { return Expect(' ', "a space"); }
    void SkipTrailingSpaces()
    {
        while (Next(' '))
            ++m_at;
    }
    bool End() { return AtEnd() || Fail("expected the end of the response"); }

    std::string_view Atom();
    bool Number(std::uint64_t most, bool nonZero, std::uint64_t& value);
    bool Number32(bool nonZero, std::uint32_t& value);
    bool Number64(bool nonZero, std::uint64_t& value);
    bool Quoted(std::string& text);
    bool Literal(std::string_view& bytes);
    bool String(StringValue& value);
    bool NString(StringValue& value);
    bool AString(std::string& text);
    bool Flag(std::string_view& flag);
    bool FlagList(std::vector<std::string_view>& flags);
    bool Capabilities(std::vector<std::string_view>& atoms);
    bool SkipValue(int depth);
    bool SkipRest();
    bool Rest(std::string_view& text);

    bool Tagged();
    bool Untagged();
    bool RespText();
    bool Code();
    bool NumberedData();
    bool Search();
    bool Esearch();
    bool SequenceSet(std::vector<NumberRange>& ranges);
    bool Status();
    bool FetchItems();
    bool FetchItem();
    bool Section(std::string_view& section);

    std::string_view m_in;
    std::size_t m_at = 0;
    Response& m_r;
};

// Returns an empty view, and moves nothing, when no atom starts here. It records no failure
// itself, so callers test for empty and choose the message.
std::string_view Parser::Atom()
{
    const std::size_t start = m_at;
    while (m_at < m_in.size() && IsAtomChar(m_in[m_at]))
        ++m_at;
    return m_in.substr(start, m_at - start);
}

bool Parser::Number(std::uint64_t most, bool nonZero, std::uint64_t& value)
{
    if (m_at >= m_in.size() || !IsDigit(m_in[m_at]))
        return Fail("expected a number");
    const std::size_t start = m_at;
    value = 0;
    while (m_at < m_in.size() && IsDigit(m_in[m_at])) {
        const std::uint64_t digit = static_cast<std::uint64_t>(m_in[m_at] - '0');
        // Tests before multiplying, so value never exceeds most and never wraps. With most
        // 4294967295 and value 429496729, a next digit 5 passes, as (4294967295 - 5) / 10 is
        // 429496729; a digit 6 gives 429496728 and is refused.
        if (value > (most - digit) / 10) {
            // Back to the first digit, so that the error names where the number begins, not the
            // digit that broke the limit.
            m_at = start;
            return Fail(most == kMost32 ? "a number beyond 32 bits" : "a number beyond 63 bits");
        }
        value = value * 10 + digit;
        ++m_at;
    }
    if (nonZero && value == 0) {
        m_at = start;
        return Fail("a zero where only a number from 1 may stand");
    }
    return true;
}

bool Parser::Number32(bool nonZero, std::uint32_t& value)
{
    std::uint64_t wide = 0;
    if (!Number(kMost32, nonZero, wide))
        return false;
    value = static_cast<std::uint32_t>(wide);
    return true;
}

bool Parser::Number64(bool nonZero, std::uint64_t& value) { return Number(kMost63, nonZero, value); }

bool Parser::Quoted(std::string& text)
{
    if (!Expect('"', "a quoted string"))
        return false;
    text.clear();
    while (m_at < m_in.size()) {
        const char c = m_in[m_at];
        if (c == '"') {
            ++m_at;
            return true;
        }
        // A line break or NUL can travel in a literal but not between quotes; accepting one here
        // would let a string run on past its line.
        if (!IsLineByte(c))
            return Fail("a line break or NUL in a quoted string");
        if (c == '\\') {
            ++m_at;
            // Only a quote or a backslash may be escaped. The backslash is already passed, so the
            // append below takes the escaped character alone: the input "a\"b" in quotes yields
            // a"b, and its inner quote does not end the string.
            if (!Next('"') && !Next('\\'))
                return Fail("expected '\"' or '\\' after a backslash in a quoted string");
        }
        text += m_in[m_at++];
    }
    return Fail("expected the quote that ends a quoted string");
}

bool Parser::Literal(std::string_view& bytes)
{
    if (!Expect('{', "a literal"))
        return false;
    std::uint64_t size = 0;
    if (!Number64(false, size))
        return false;
    // The non-synchronizing form "{5+}" is taken like "{5}"; the '+' changes nothing in how the
    // bytes are read.
    Take('+');
    if (!Expect('}', "'}' after a literal's size") || !Expect('\r', "CR LF after a literal's size") ||
        !Expect('\n', "CR LF after a literal's size"))
        return false;
    // Compared with what is left rather than by adding size to m_at, which could wrap for a huge
    // size. Once it passes, the size fits std::size_t, so the casts below lose nothing. The bytes
    // themselves are not examined: CR, LF and NUL may stand among them.
    if (size > m_in.size() - m_at)
        return Fail("a literal longer than the rest of the response");
    bytes = m_in.substr(m_at, static_cast<std::size_t>(size));
    m_at += static_cast<std::size_t>(size);
    return true;
}

bool Parser::String(StringValue& value)
{
    if (Next('{')) {
        std::string_view bytes;
        if (!Literal(bytes))
            return false;
        value = StringValue::Literal(bytes);
        return true;
    }
    std::string text;
    if (!Quoted(text))
        return false;
    value = StringValue::Quoted(std::move(text));
    return true;
}

// A string is recognised by its first character; anything else must be the atom NIL in any case.
// Quoted "NIL" is therefore a string of three letters and not the absence of one.
bool Parser::NString(StringValue& value)
{
    if (Next('"') || Next('{'))
        return String(value);
    const std::size_t start = m_at;
    if (!SameWord(Atom(), "NIL")) {
        m_at = start;
        return Fail("expected a string or NIL");
    }
    value = StringValue::Nil();
    return true;
}

// Gives the same plain text for the three forms a server may choose: INBOX, "INBOX" in quotes and
// a literal of five bytes all yield INBOX. The text is copied out, so it does not depend on the
// local value. An empty name can come only as a string, since an empty atom is refused.
bool Parser::AString(std::string& text)
{
    if (Next('"') || Next('{')) {
        StringValue value;
        if (!String(value))
            return false;
        text.assign(value.View());
        return true;
    }
    // ASTRING-CHAR: the atom characters and ']'.
    const std::size_t start = m_at;
    while (m_at < m_in.size() && (IsAtomChar(m_in[m_at]) || m_in[m_at] == ']'))
        ++m_at;
    if (m_at == start)
        return Fail("expected an atom or a string");
    text.assign(m_in.substr(start, m_at - start));
    return true;
}

// The flag's view keeps its backslash, so the system flag \Seen and a keyword Seen stay different.
bool Parser::Flag(std::string_view& flag)
{
    const std::size_t start = m_at;
    if (Take('\\')) {
        // "\*" stands in PERMANENTFLAGS for "new keywords may be made".
        if (!Take('*') && Atom().empty())
            return Fail("expected a flag's name after '\\'");
    } else if (Atom().empty()) {
        return Fail("expected a flag");
    }
    flag = m_in.substr(start, m_at - start);
    return true;
}

bool Parser::FlagList(std::vector<std::string_view>& flags)
{
    flags.clear();
    if (!Expect('(', "'(' to begin a list of flags"))
        return false;
    if (Take(')'))
        return true;
    for (;;) {
        std::string_view flag;
        if (!Flag(flag))
            return false;
        flags.push_back(flag);
        if (Take(')'))
            return true;
        if (!Space())
            return false;
    }
}

// Serves both the untagged CAPABILITY data and the response code of that name, so the list may end
// at the end of the input or before a ']', which is left for the caller to take. At least one
// capability is required.
bool Parser::Capabilities(std::vector<std::string_view>& atoms)
{
    atoms.clear();
    do {
        const std::string_view atom = Atom();
        if (atom.empty())
            return Fail("expected a capability");
        atoms.push_back(atom);
        // Some servers end the list with a space.
    } while (Take(' ') && !AtEnd() && !Next(']'));
    return true;
}

// Steps over one value whose meaning is not needed, while still checking its form. depth counts
// the lists already open around it; callers outside a list pass 0. The bound keeps a reply made of
// many '(' from using up the stack by recursion.
bool Parser::SkipValue(int depth)
{
    if (Next('"')) {
        std::string ignored;
        return Quoted(ignored);
    }
    if (Next('~') && m_at + 1 < m_in.size() && m_in[m_at + 1] == '{')
        ++m_at;  // "~{n}": a literal that may hold any byte
    if (Next('{')) {
        std::string_view ignored;
        return Literal(ignored);
    }
    if (Next('(')) {
        if (depth >= MOST_NESTED_LISTS)
            return Fail("lists nested deeper than " + std::to_string(MOST_NESTED_LISTS));
        ++m_at;
        if (Take(')'))
            return true;
        for (;;) {
            if (!SkipValue(depth + 1))
                return false;
            if (Take(')'))
                return true;
            if (!Space())
                return false;
        }
    }
    std::string_view flag;
    return Flag(flag);  // an atom, a number, NIL or a flag
}

bool Parser::Rest(std::string_view& text)
{
    const std::size_t start = m_at;
    while (m_at < m_in.size()) {
        if (!IsLineByte(m_in[m_at]))
            return Fail("a line break or NUL in a response's text");
        ++m_at;
    }
    text = m_in.substr(start);
    return true;
}

// Strings and literals are stepped over as units, so a brace or a line break inside one is not
// mistaken for structure. No other structure is checked.
bool Parser::SkipRest()
{
    // Data not read here may hold strings and literals anywhere; only they may hold a
    // line break.
    while (m_at < m_in.size()) {
        if (Next('"')) {
            std::string ignored;
            if (!Quoted(ignored))
                return false;
        } else if (Next('{')) {
            std::string_view ignored;
            if (!Literal(ignored))
                return false;
        } else if (!IsLineByte(m_in[m_at])) {
            return Fail("a line break or NUL outside a literal");
        } else {
            ++m_at;
        }
    }
    return true;
}

bool Parser::Run()
{
    if (AtEnd())
        return Fail("expected a response");
    // A continuation's text is free and may be empty. The space after '+' is optional, so "+"
    // alone and "+ " both give an empty text.
    if (Take('+')) {
        m_r.kind = Kind::Continuation;
        Take(' ');
        return Rest(m_r.text);
    }
    if (Take('*')) {
        m_r.kind = Kind::Untagged;
        return Space() && Untagged();
    }
    m_r.kind = Kind::Tagged;
    return Tagged();
}

bool Parser::Tagged()
{
    const std::size_t start = m_at;
    // A tag may hold ']' but not '+', unlike an atom; it is kept as sent, and matching it to a
    // command is left to the caller.
    while (m_at < m_in.size() && (IsAtomChar(m_in[m_at]) || m_in[m_at] == ']') && m_in[m_at] != '+')
        ++m_at;
    if (m_at == start)
        return Fail("expected a tag, '*' or '+'");
    m_r.tag = m_in.substr(start, m_at - start);
    if (!Space())
        return false;
    const std::string_view word = Atom();
    if (SameWord(word, "OK"))
        m_r.status = Status::Ok;
    else if (SameWord(word, "NO"))
        m_r.status = Status::No;
    else if (SameWord(word, "BAD"))
        m_r.status = Status::Bad;
    else
        return Fail("expected OK, NO or BAD after the tag");
    return RespText();
}

bool Parser::Untagged()
{
    // A leading digit means the number comes before the name, as in "* 23 EXISTS"; Atom would
    // otherwise take the digits as the name.
    if (m_at < m_in.size() && IsDigit(m_in[m_at]))
        return NumberedData();
    m_r.name = Atom();
    if (m_r.name.empty())
        return Fail("expected a status or the name of data");
    struct Word {
        const char* word;
        // Qualified because inside Parser the plain name finds the member function Status. Before
        // "::" the language looks only for types and namespaces, so Status::Ok needs no prefix.
        imap::Status status;
    };
    static constexpr Word kStatuses[] = {{"OK", Status::Ok},   {"NO", Status::No},
                                         {"BAD", Status::Bad}, {"BYE", Status::Bye},
                                         {"PREAUTH", Status::Preauth}};
    for (const Word& each : kStatuses) {
        if (SameWord(m_r.name, each.word)) {
            m_r.status = each.status;
            // Cleared so that name is set for data only; a status response is told by status.
            m_r.name = {};
            return RespText();
        }
    }
    if (SameWord(m_r.name, "CAPABILITY")) {
        m_r.data = Response::Data::Capability;
        return Space() && Capabilities(m_r.atoms) && End();
    }
    if (SameWord(m_r.name, "FLAGS")) {
        m_r.data = Response::Data::Flags;
        return Space() && FlagList(m_r.atoms) && End();
    }
    if (SameWord(m_r.name, "SEARCH")) {
        m_r.data = Response::Data::Search;
        return Search();
    }
    if (SameWord(m_r.name, "ESEARCH")) {
        m_r.data = Response::Data::Esearch;
        return Esearch();
    }
    if (SameWord(m_r.name, "STATUS")) {
        m_r.data = Response::Data::Status;
        return Status();
    }
    m_r.data = Response::Data::Other;
    return SkipRest();
}

bool Parser::RespText()
{
    if (AtEnd())
        return true;  // no text: against the grammar, but harmless
    if (!Space())
        return false;
    // Text that begins with '[' is read as a response code, so a reply whose bracket is not closed
    // is refused instead of being kept as plain text.
    if (Take('[')) {
        if (!Code() || !Expect(']', "']' to end the response code"))
            return false;
        Take(' ');
    }
    return Rest(m_r.text);
}

bool Parser::Code()
{
    ResponseCode& code = m_r.code;
    code.atom = Atom();
    if (code.atom.empty())
        return Fail("expected the name of a response code");
    code.name = ResponseCode::Name::Other;
    for (const NamedCode& each : kCodes)
        if (SameWord(code.atom, each.atom))
            code.name = each.name;
    // These codes mean nothing without their value, so one without it is refused; otherwise a
    // caller could take a number or list never filled in for one the server sent.
    const bool needsArgument = code.name == ResponseCode::Name::Capability ||
                               code.name == ResponseCode::Name::PermanentFlags ||
                               code.name == ResponseCode::Name::UidNext || code.name == ResponseCode::Name::UidValidity ||
                               code.name == ResponseCode::Name::Unseen || code.name == ResponseCode::Name::HighestModseq;
    // Without an argument, a code such as [READ-ONLY] is complete here, and the caller takes the
    // ']'.
    if (!Take(' '))
        return !needsArgument || Fail("expected a space and the code's argument");
    const std::size_t start = m_at;
    bool read = true;
    switch (code.name) {
    case ResponseCode::Name::Capability:
        read = Capabilities(code.atoms);
        break;
    case ResponseCode::Name::PermanentFlags:
        read = FlagList(code.atoms);
        break;
    case ResponseCode::Name::UidNext:
    case ResponseCode::Name::UidValidity:
    case ResponseCode::Name::Unseen:
        read = Number(kMost32, true, code.number);
        break;
    case ResponseCode::Name::HighestModseq:
        read = Number64(true, code.number);
        break;
    default:
        // An argument that is not interpreted is kept as raw text up to the first ']': "[COPYUID 7
        // 1 4]" gives the name Other and the argument "7 1 4".
        while (m_at < m_in.size() && m_in[m_at] != ']' && IsLineByte(m_in[m_at]))
            ++m_at;
        break;
    }
    code.argument = m_in.substr(start, m_at - start);
    return read;
}

bool Parser::NumberedData()
{
    if (!Number32(false, m_r.number) || !Space())
        return false;
    const std::size_t start = m_at;
    m_r.name = Atom();
    if (SameWord(m_r.name, "EXISTS") || SameWord(m_r.name, "RECENT")) {
        m_r.data = SameWord(m_r.name, "EXISTS") ? Response::Data::Exists : Response::Data::Recent;
        return End();
    }
    if (SameWord(m_r.name, "EXPUNGE") || SameWord(m_r.name, "FETCH")) {
        // Zero is a valid count for EXISTS and RECENT, but messages are numbered from 1, so it is
        // refused only for EXPUNGE and FETCH.
        if (m_r.number == 0) {
            m_at = start;
            return Fail("message number 0");
        }
        if (SameWord(m_r.name, "EXPUNGE")) {
            m_r.data = Response::Data::Expunge;
            return End();
        }
        m_r.data = Response::Data::Fetch;
        return Space() && FetchItems() && End();
    }
    if (m_r.name.empty())
        return Fail("expected the name of data after its number");
    m_r.data = Response::Data::Other;
    return SkipRest();
}

bool Parser::Search()
{
    // "* SEARCH" alone is a search that found nothing and leaves numbers empty. " 2 5 (MODSEQ
    // 917)" gives the numbers 2 and 5 in the server's order and the mod-sequence 917, after which
    // only spaces may follow.
    while (Take(' ')) {
        if (AtEnd())
            break;  // a space at the end, as some servers send
        if (Take('(')) {
            // CONDSTORE: "(MODSEQ n)" ends the list.
            std::uint64_t modseq = 0;
            if (!SameWord(Atom(), "MODSEQ") || !Space() || !Number64(true, modseq) ||
                !Expect(')', "')' after the mod-sequence"))
                return Fail("expected \"(MODSEQ n)\"");
            m_r.searchModseq = modseq;
            SkipTrailingSpaces();
            return End();
        }
        std::uint32_t number = 0;
        if (!Number32(true, number))
            return false;
        m_r.numbers.push_back(number);
    }
    return End();
}

bool Parser::SequenceSet(std::vector<NumberRange>& ranges)
{
    do {
        NumberRange range;
        if (!Number32(true, range.first))
            return false;
        range.last = range.first;
        if (Take(':') && !Number32(true, range.last))
            return false;
        // The ends of a range may come in either order: "4:2" becomes 2 to 4, and a single "7" is
        // 7 to 7. Ranges are neither sorted nor merged, and "*" is refused because a number is
        // required.
        if (range.last < range.first)
            std::swap(range.first, range.last);
        ranges.push_back(range);
    } while (Take(','));
    return true;
}

bool Parser::Esearch()
{
    // Qualified for the same reason as imap::Status above: Parser has a method of this name.
    imap::Esearch& e = m_r.esearch;
    // A result without any items is valid, and the optional values then stay unset.
    if (AtEnd())
        return true;
    if (!Space())
        return false;
    if (Take('(')) {
        StringValue value;
        if (!SameWord(Atom(), "TAG") || !Space())
            return Fail("expected \"(TAG\"");
        if (!String(value) || !Expect(')', "')' after the search's tag"))
            return false;
        e.tag.emplace(value.View());
        if (AtEnd())
            return true;
        if (!Space())
            return false;
    }
    // For ' (TAG "A1") UID MIN 3 ALL 3,5:7' the tag is A1, uid is set, min is 3 and all holds 3 to
    // 3 and 5 to 7. UID is a marker without a value and counts only in first place; later names
    // each need a space and a value.
    for (bool first = true;; first = false) {
        const std::string_view name = Atom();
        if (name.empty())
            return Fail("expected a search result's name");
        if (first && SameWord(name, "UID")) {
            e.uid = true;
        } else {
            if (!Space())
                return false;
            std::uint32_t number = 0;
            if (SameWord(name, "MIN") || SameWord(name, "MAX")) {
                if (!Number32(true, number))
                    return false;
                (SameWord(name, "MIN") ? e.min : e.max) = number;
            } else if (SameWord(name, "COUNT")) {
                if (!Number32(false, number))
                    return false;
                e.count = number;
            } else if (SameWord(name, "ALL")) {
                if (!SequenceSet(e.all))
                    return false;
            } else if (SameWord(name, "MODSEQ")) {
                std::uint64_t modseq = 0;
                if (!Number64(true, modseq))
                    return false;
                e.modseq = modseq;
            } else if (!SkipValue(0)) {
                return false;
            }
        }
        if (AtEnd())
            return true;
        if (!Space())
            return false;
    }
}

bool Parser::Status()
{
    MailboxStatus& s = m_r.mailbox;
    // The mailbox name is stored as the server sent it, without decoding its modified UTF-7.
    if (!Space() || !AString(s.mailbox) || !Space() || !Expect('(', "'(' to begin the mailbox's counts"))
        return false;
    if (!Take(')')) {
        for (;;) {
            const std::string_view name = Atom();
            if (name.empty())
                return Fail("expected the name of a count");
            if (!Space())
                return false;
            std::uint32_t number = 0;
            std::uint64_t wide = 0;
            struct Count32 {
                const char* name;
                std::optional<std::uint32_t> MailboxStatus::*member;
                bool nonZero;
            };
            // Each row ties a name to the field it fills and says whether 0 is refused: a mailbox
            // may hold 0 messages, but a UIDNEXT or UIDVALIDITY starts from 1. A new 32-bit count
            // needs only a row here.
            static constexpr Count32 kCounts[] = {
                {"MESSAGES", &MailboxStatus::messages, false},   {"RECENT", &MailboxStatus::recent, false},
                {"UIDNEXT", &MailboxStatus::uidNext, true},      {"UIDVALIDITY", &MailboxStatus::uidValidity, true},
                {"UNSEEN", &MailboxStatus::unseen, false},
            };
            bool known = false;
            for (const Count32& count : kCounts) {
                if (SameWord(name, count.name)) {
                    if (!Number32(count.nonZero, number))
                        return false;
                    s.*count.member = number;
                    known = true;
                }
            }
            if (!known && SameWord(name, "HIGHESTMODSEQ")) {
                if (!Number64(false, wide))
                    return false;
                s.highestModseq = wide;
            } else if (!known && SameWord(name, "SIZE")) {
                if (!Number64(false, wide))
                    return false;
                s.size = wide;
            } else if (!known && !SkipValue(0)) {
                // A count this parser does not know is stepped over, so a server's extension does
                // not spoil the ones beside it.
                return false;
            }
            if (Take(')'))
                break;
            if (!Space())
                return false;
        }
    }
    SkipTrailingSpaces();
    return End();
}

bool Parser::FetchItems()
{
    if (!Expect('(', "'(' to begin the items of a FETCH"))
        return false;
    if (Take(')'))
        return true;
    for (;;) {
        if (!FetchItem())
            return false;
        if (Take(')'))
            return true;
        if (!Space())
            return false;
    }
}

bool Parser::Section(std::string_view& section)
{
    // Up to the ']' outside the header list: its field names may be strings or hold ']'.
    const std::size_t start = m_at;
    // Parentheses are counted so that only a ']' outside them ends the section. "HEADER.FIELDS
    // (SUBJECT)]" yields the view without its ']'; "]" at once yields an empty section.
    int depth = 0;
    while (m_at < m_in.size()) {
        const char c = m_in[m_at];
        if (c == ']' && depth == 0) {
            section = m_in.substr(start, m_at - start);
            ++m_at;
            return true;
        }
        // Strings and literals are passed whole, so a ']' or parenthesis inside a field name
        // neither ends the section nor changes depth.
        if (c == '"') {
            std::string ignored;
            if (!Quoted(ignored))
                return false;
            continue;
        }
        if (c == '{') {
            std::string_view ignored;
            if (!Literal(ignored))
                return false;
            continue;
        }
        if (!IsLineByte(c))
            return Fail("a line break or NUL in a body section");
        if (c == '(' && ++depth > MOST_NESTED_LISTS)
            return Fail("lists nested deeper than " + std::to_string(MOST_NESTED_LISTS));
        if (c == ')' && --depth < 0)
            return Fail("a ')' without its '(' in a body section");
        ++m_at;
    }
    return Fail("expected ']' to end the body section");
}

bool Parser::FetchItem()
{
    Fetch& f = m_r.fetch;
    const std::size_t start = m_at;
    // Stops at '[' and '<' so that "BODY[TEXT]<0>" splits into the name BODY, the section TEXT and
    // the origin 0.
    while (m_at < m_in.size() && IsAtomChar(m_in[m_at]) && m_in[m_at] != '[' && m_in[m_at] != '<')
        ++m_at;
    const std::string_view name = m_in.substr(start, m_at - start);
    if (name.empty())
        return Fail("expected the name of a FETCH item");
    std::string_view section;
    const bool hasSection = Take('[');
    if (hasSection && !Section(section))
        return false;
    std::optional<std::uint32_t> origin;
    if (Take('<')) {
        std::uint32_t offset = 0;
        if (!Number32(false, offset) || !Expect('>', "'>' after a partial fetch's offset"))
            return false;
        origin = offset;
    }
    if (!Space())
        return false;
    // Refuses a second UID, FLAGS, RFC822.SIZE or MODSEQ in one FETCH instead of letting the later
    // value replace the earlier. Going back to start makes the error point at the item's name.
    const auto once = [&](bool given) {
        if (given) {
            m_at = start;
            return Fail("a FETCH item given twice");
        }
        return true;
    };
    if (hasSection && SameWord(name, "BODY")) {
        BodySection body{section, origin, {}};
        if (!NString(body.content))
            return false;
        f.bodies.push_back(std::move(body));
        return true;
    }
    if (hasSection || origin) {
        return SkipValue(0);  // BINARY[...] and the like
    }
    if (SameWord(name, "UID")) {
        std::uint32_t uid = 0;
        if (!once(f.uid.has_value()) || !Number32(true, uid))
            return false;
        f.uid = uid;
        return true;
    }
    if (SameWord(name, "FLAGS")) {
        if (!once(f.flags.has_value()))
            return false;
        // Set before the list is read, so "FLAGS ()" leaves an empty list, which a caller can tell
        // from a FETCH that gave no flags.
        f.flags.emplace();
        return FlagList(*f.flags);
    }
    if (SameWord(name, "RFC822.SIZE")) {
        std::uint64_t size = 0;
        if (!once(f.size.has_value()) || !Number64(false, size))
            return false;
        f.size = size;
        return true;
    }
    if (SameWord(name, "MODSEQ")) {
        std::uint64_t modseq = 0;
        if (!once(f.modseq.has_value()) || !Expect('(', "'(' before the mod-sequence") || !Number64(false, modseq) ||
            !Expect(')', "')' after the mod-sequence"))
            return false;
        f.modseq = modseq;
        return true;
    }
    return SkipValue(0);  // ENVELOPE, INTERNALDATE, BODYSTRUCTURE, ...
}

}  // namespace

bool ParseResponse(std::string_view bytes, Response& response, std::string& error)
{
    // Clears what an earlier parse left, since the parser appends to lists and tests whether items
    // are already set. On failure the response may be partly filled, so it is to be used only
    // after true.
    response = Response{};
    Parser parser(bytes, response);
    if (parser.Run()) {
        error.clear();
        return true;
    }
    error = parser.error.empty() ? "malformed response" : parser.error;
    return false;
}

}  // namespace imap
