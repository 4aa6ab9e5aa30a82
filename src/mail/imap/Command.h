#pragma once
// An IMAP command as the client sends it: its tag, its name and its arguments, each
// string in the least form that carries it (RFC 3501): an atom when it is one; a quoted
// string when it is short 7-bit text ('"' and '\' escaped); else a literal, "{n}" CR LF
// and the n bytes, as any UTF-8 user name or password goes.
//
// A literal makes the command go in pieces: the server must answer the announcement with
// a continuation request ("+ ...") before the bytes go. A server that offers LITERAL+
// (RFC 7888) takes "{n+}" and the bytes at once, and one that offers LITERAL- does so for
// literals of up to 4096 bytes; then the command is one piece.
//
// No argument ever holds a NUL, CR or LF: a value with one is refused (a server would
// take CR LF as the end of the command, whatever form carried it).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace imap {

enum class LiteralPlus {
    None,      // every literal waits for the server's "+"
    Any,       // LITERAL+: none waits
    UpTo4096,  // LITERAL-: literals of up to 4096 bytes do not wait
};

// What the server's capabilities offer.
LiteralPlus LiteralPlusOf(const std::vector<std::string_view>& capabilities);

// The longest value sent as a quoted string; a longer one goes as a literal, so that no
// command line grows long for a server that bounds its lines.
constexpr std::size_t LONGEST_QUOTED = 1000;

class Command {
public:
    // tag and name are the caller's own (an atom each).
    Command(std::string_view tag, std::string_view name, LiteralPlus literalPlus = LiteralPlus::None);

    // Adds value as an astring. False, and nothing added, for a value with NUL, CR or LF.
    bool AddString(std::string_view value);
    // Adds a mailbox name given in UTF-8, in the modified UTF-7 that IMAP names mailboxes
    // in ("INBOX" in any case stays INBOX). False, and nothing added, for a name that is
    // not valid UTF-8 or that holds NUL, CR or LF.
    bool AddMailbox(std::string_view utf8);
    // Adds the caller's own text as it stands ("1:*", "(UIDNEXT UIDVALIDITY)",
    // "BODY.PEEK[]"). False, and nothing added, for text with NUL, CR or LF.
    bool AddText(std::string_view text);

    // The pieces to send in turn, the last ending in CR LF: each after the first only once
    // the server has sent a continuation request. Each but the last ends in a literal's
    // announcement and its CR LF.
    std::vector<std::string> Pieces() const;

private:
    std::vector<std::string> m_pieces;
    LiteralPlus m_literalPlus;
};

// name (UTF-8) in modified UTF-7: printable ASCII stands for itself ("&" as "&-"), any
// other run of characters as "&", the modified Base64 of its UTF-16 and "-". False for a
// name that is not valid UTF-8 or that holds a NUL.
bool EncodeMailboxName(std::string_view name, std::string& encoded);

}  // namespace imap
