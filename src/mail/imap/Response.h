#pragma once
// One IMAP server response (RFC 3501 with the answers of ESEARCH, CONDSTORE and
// LITERAL+), read into what a mail watcher acts on: whether it is tagged, untagged or a
// continuation request; its status (OK, NO, BAD, BYE, PREAUTH), response code and text;
// and the data a watcher needs: CAPABILITY, n EXISTS, n EXPUNGE, n RECENT, FLAGS,
// SEARCH, ESEARCH, STATUS and FETCH (UID, FLAGS, RFC822.SIZE, MODSEQ, BODY[...]).
// Other untagged data (LIST, NAMESPACE, ENABLED, ...) is told apart but not read.
//
// The input is one response as ResponseAssembler puts it together: its lines without
// the last line end, each literal's announcement "{n}" followed by CR LF and its n bytes
// in place. Everything in it comes from the server and is untrusted: numbers are bounded
// (message numbers and UIDs 32-bit and not zero, sizes and mod-sequences below 2^63),
// lists nest at most MOST_NESTED_LISTS deep, a line break or NUL outside a literal is
// refused, and any input is read in time linear in its size. What does not fit the
// grammar is a clean error that says what was expected where, never quoting the bytes.
//
// The views in a Response point into the input, which must outlive them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imap {

// How deep parenthesised lists may nest (a BODYSTRUCTURE of deeply nested parts is the
// deepest a real server sends).
constexpr int MOST_NESTED_LISTS = 64;

enum class Kind {
    Tagged,        // "a1 OK ...": the end of the command with that tag
    Untagged,      // "* ...": status or data, at any time
    Continuation,  // "+ ...": the server waits for the rest of a command
};

enum class Status { None, Ok, No, Bad, Bye, Preauth };

// A string the server sent (RFC 3501 nstring): a literal's bytes, a view into the
// response, or the text of a quoted string (its escapes undone), or NIL.
class StringValue {
public:
    bool IsNil() const { return m_nil; }
    std::string_view View() const { return m_quoted ? std::string_view(m_text) : m_literal; }

    static StringValue Nil();
    static StringValue Literal(std::string_view bytes);
    static StringValue Quoted(std::string text);

private:
    std::string_view m_literal;
    std::string m_text;
    bool m_quoted = false;
    bool m_nil = false;
};

// The bracketed code of a status response, "[UIDNEXT 4]".
struct ResponseCode {
    enum class Name {
        None,  // the response has no code
        Alert, AuthenticationFailed, Capability, HighestModseq, Limit, NoModseq, Parse, PermanentFlags, ReadOnly,
        ReadWrite, TryCreate, UidNext, UidValidity, Unavailable, Unseen,
        Other,  // a code not named here: see atom and argument
    };
    Name name = Name::None;
    std::string_view atom;      // the code's name as the server wrote it
    std::string_view argument;  // what follows the name inside the brackets, as sent
    // UIDNEXT, UIDVALIDITY, UNSEEN (32-bit, not zero) and HIGHESTMODSEQ (below 2^63).
    std::uint64_t number = 0;
    std::vector<std::string_view> atoms;  // CAPABILITY's capabilities, PERMANENTFLAGS' flags
};

// A run of numbers first..last of a sequence set ("3:5" or "7" as 7..7).
struct NumberRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool operator==(const NumberRange& other) const { return first == other.first && last == other.last; }
};

// The untagged ESEARCH answer (RFC 4731).
struct Esearch {
    std::optional<std::string> tag;  // the command it answers, from "(TAG ...)"
    bool uid = false;                // its numbers are UIDs
    std::optional<std::uint32_t> min, max, count;
    std::vector<NumberRange> all;    // ALL, as the server ranged it
    std::optional<std::uint64_t> modseq;
};

// The untagged STATUS answer: a mailbox's counts, each as far as the server gave it.
struct MailboxStatus {
    std::string mailbox;  // its name as the server sent it (modified UTF-7)
    std::optional<std::uint32_t> messages, recent, uidNext, uidValidity, unseen;
    std::optional<std::uint64_t> highestModseq, size;
};

// One BODY[section]<origin> of a FETCH.
struct BodySection {
    std::string_view section;            // between the brackets: "", "HEADER.FIELDS (FROM SUBJECT)"
    std::optional<std::uint32_t> origin; // the first byte's offset of a partial fetch
    StringValue content;
};

// What a FETCH answer tells of one message: each item as far as the server sent it.
struct Fetch {
    std::optional<std::uint32_t> uid;
    std::optional<std::vector<std::string_view>> flags;
    std::optional<std::uint64_t> size;  // RFC822.SIZE
    std::optional<std::uint64_t> modseq;
    std::vector<BodySection> bodies;
    // The content of the body section named section (as the server wrote it, compared
    // without regard to case), or nullptr.
    const BodySection* Body(std::string_view section) const;
};

struct Response {
    enum class Data {
        None,  // a status response or a continuation
        Capability, Exists, Expunge, Recent, Flags, Search, Esearch, Status, Fetch,
        Other,  // untagged data not read here: name says which
    };

    Kind kind = Kind::Untagged;
    std::string_view tag;       // a tagged response's tag
    Status status = Status::None;
    ResponseCode code;
    std::string_view text;      // the human text of a status response; a continuation's text

    Data data = Data::None;
    std::string_view name;                // the data's name as sent: "EXISTS", "FETCH", "LIST", ...
    std::uint32_t number = 0;             // n of n EXISTS / EXPUNGE / RECENT / FETCH
    std::vector<std::string_view> atoms;  // CAPABILITY's capabilities, FLAGS' flags
    std::vector<std::uint32_t> numbers;   // SEARCH
    std::optional<std::uint64_t> searchModseq;  // SEARCH's "(MODSEQ n)"
    Esearch esearch;
    MailboxStatus mailbox;
    Fetch fetch;
};

// Reads one response into response (which it clears first). On failure returns false
// and leaves in error what was wrong and at which byte offset.
bool ParseResponse(std::string_view bytes, Response& response, std::string& error);

// Whether atoms holds atom, compared without regard to ASCII case (capabilities, flags).
bool HasAtom(const std::vector<std::string_view>& atoms, std::string_view atom);

// Whether two IMAP words are equal without regard to ASCII case.
bool SameWord(std::string_view a, std::string_view b);

}  // namespace imap
