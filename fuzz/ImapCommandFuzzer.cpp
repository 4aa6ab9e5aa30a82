// IMAP command forming on any value: as an astring of LOGIN, and as a mailbox name.
//
// Beyond the sanitizers' own checks, it traps when a promise is broken: a value with NUL,
// CR or LF taken, or one without refused (a mailbox name also when it is no valid UTF-8);
// a command whose argument does not read back as the value (atom, quoted string or
// literal, decoded here on their own); a line break anywhere but after a literal's
// announcement and at the end; a piece that waits for a continuation where LITERAL+ needs
// none; a mailbox name sent with anything but printable ASCII.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mail/imap/Command.h"
#include "mail/imap/Response.h"

namespace {

void Check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

bool HasLineBreakOrNul(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// The astring at the start of argument, decoded; what follows it in rest.
std::string ReadBack(const std::string& argument, std::string& rest)
{
    if (!argument.empty() && argument[0] == '{') {
        const std::size_t close = argument.find('}');
        Check(close != std::string::npos && argument.compare(close + 1, 2, "\r\n") == 0);
        std::string digits = argument.substr(1, close - 1);
        if (!digits.empty() && digits.back() == '+')
            digits.pop_back();
        Check(!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos);
        const std::size_t length = std::stoul(digits);
        Check(close + 3 + length <= argument.size());
        rest = argument.substr(close + 3 + length);
        return argument.substr(close + 3, length);
    }
    if (!argument.empty() && argument[0] == '"') {
        std::string value;
        std::size_t at = 1;
        for (; at < argument.size() && argument[at] != '"'; ++at) {
            if (argument[at] == '\\') {
                ++at;
                Check(at < argument.size() && (argument[at] == '"' || argument[at] == '\\'));
            }
            Check(argument[at] != '\r' && argument[at] != '\n');
            value += argument[at];
        }
        Check(at < argument.size());
        rest = argument.substr(at + 1);
        return value;
    }
    const std::size_t end = argument.find_first_of(" \r");
    Check(end != 0 && end != std::string::npos);
    for (std::size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(argument[i]);
        Check(c > 0x20 && c < 0x7F && std::string("(){%*\"\\").find(static_cast<char>(c)) == std::string::npos);
    }
    rest = argument.substr(end);
    return argument.substr(0, end);
}

void CheckForm(const imap::Command& command, imap::LiteralPlus literalPlus, const std::string& expected)
{
    const std::vector<std::string> pieces = command.Pieces();
    std::string whole;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Check(pieces[i].size() >= 2 && pieces[i].compare(pieces[i].size() - 2, 2, "\r\n") == 0);
        if (i + 1 < pieces.size())
            Check(pieces[i].size() >= 3 && pieces[i][pieces[i].size() - 3] == '}');
        whole += pieces[i];
    }
    if (literalPlus == imap::LiteralPlus::Any)
        Check(pieces.size() == 1);
    Check(whole.compare(0, 9, "a1 LOGIN ") == 0);
    std::string rest;
    Check(ReadBack(whole.substr(9), rest) == expected);
    Check(rest == "\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto literalPlus = static_cast<imap::LiteralPlus>(data[0] % 3);
    const std::string value(reinterpret_cast<const char*>(data) + 1, size - 1);

    imap::Command login("a1", "LOGIN", literalPlus);
    const bool taken = login.AddString(value);
    Check(taken == !HasLineBreakOrNul(value));
    if (taken)
        CheckForm(login, literalPlus, value);

    imap::Command examine("a1", "LOGIN", literalPlus);
    std::string encoded;
    if (examine.AddMailbox(value)) {
        Check(!HasLineBreakOrNul(value));
        Check(imap::EncodeMailboxName(value, encoded));
        for (char c : encoded)
            Check(c >= 0x20 && c < 0x7F);
        CheckForm(examine, literalPlus, imap::SameWord(value, "INBOX") ? "INBOX" : encoded);
    } else {
        Check(HasLineBreakOrNul(value) || !imap::EncodeMailboxName(value, encoded));
    }
    return 0;
}
