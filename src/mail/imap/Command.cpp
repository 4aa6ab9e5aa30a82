/*
 * Builds a command argument by argument and splits it where a literal must wait for the server.
 * The last entry of m_pieces is the one being written: each Add method puts a space and its
 * argument there, and AddString opens a new entry after an announcement that waits. Mailbox names
 * pass through EncodeMailboxName and then AddString, INBOX excepted. Pieces adds the closing CR LF
 * to a copy, so calling it does not change the command.
 */
#include "mail/imap/Command.h"

#include <cstdint>

#include "base/Utf8.h"
#include "mail/imap/Response.h"

namespace imap {

namespace {

constexpr std::size_t kLiteralMinusMost = 4096;

bool HoldsLineBreakOrNul(std::string_view text)
{
    // The length is given because a plain C string would end at the NUL and leave it out of the
    // search.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// ASTRING-CHAR of RFC 3501: the atom characters and ']'.
bool IsAstringChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F)
        return false;
    switch (c) {
    case '(': case ')': case '{': case '%': case '*': case '"': case '\\':
        return false;
    default:
        return true;
    }
}

bool IsAtom(std::string_view value)
{
    if (value.empty() || SameWord(value, "NIL"))  // NIL would read as no string at all
        return false;
    for (char c : value)
        if (!IsAstringChar(c))
            return false;
    return true;
}

bool IsSevenBit(std::string_view value)
{
    for (char c : value)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

void AppendModifiedBase64(std::string& out, const std::u16string& units)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";
    std::uint32_t bits = 0;
    int count = 0;
    for (char16_t unit : units) {
        for (int shift : {8, 0}) {
            // Older bits may fall off the top of the word, but fewer than 6 are still pending
            // here, so none that count are lost. For U+00E9 the bytes 00 E9 give the sextets 0, 14
            // and, padded with zeros, 36: "AOk".
            bits = (bits << 8) | ((unit >> shift) & 0xFF);
            count += 8;
            while (count >= 6) {
                count -= 6;
                out += kAlphabet[(bits >> count) & 0x3F];
            }
        }
    }
    if (count > 0)
        out += kAlphabet[(bits << (6 - count)) & 0x3F];
}

}  // namespace

LiteralPlus LiteralPlusOf(const std::vector<std::string_view>& capabilities)
{
    if (HasAtom(capabilities, "LITERAL+"))
        return LiteralPlus::Any;
    if (HasAtom(capabilities, "LITERAL-"))
        return LiteralPlus::UpTo4096;
    return LiteralPlus::None;
}

bool EncodeMailboxName(std::string_view name, std::string& encoded)
{
    const std::string text(name);
    std::string out;
    std::u16string run;  // characters waiting to be encoded
    const auto flush = [&] {
        if (run.empty())
            return;
        out += '&';
        AppendModifiedBase64(out, run);
        out += '-';
        run.clear();
    };
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = Utf8SequenceAt(text, at, code);
        if (length == 0 || code == 0)
            return false;
        at += length;
        if (code >= 0x20 && code <= 0x7E) {
            flush();
            out += code == '&' ? std::string("&-") : std::string(1, static_cast<char>(code));
        } else if (code < 0x10000) {
            run += static_cast<char16_t>(code);
        } else {
            // Beyond 16 bits UTF-16 takes a surrogate pair: U+1F600 leaves 0xF600, which gives
            // 0xD83D and 0xDE00.
            code -= 0x10000;
            run += static_cast<char16_t>(0xD800 + (code >> 10));
            run += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
    }
    flush();
    encoded = out;
    return true;
}

Command::Command(std::string_view tag, std::string_view name, LiteralPlus literalPlus)
    : m_pieces{std::string(tag) + " " + std::string(name)}, m_literalPlus(literalPlus)
{
}

bool Command::AddText(std::string_view text)
{
    if (HoldsLineBreakOrNul(text))
        return false;
    m_pieces.back() += ' ';
    m_pieces.back() += text;
    return true;
}

bool Command::AddString(std::string_view value)
{
    if (HoldsLineBreakOrNul(value))
        return false;
    std::string& line = m_pieces.back();
    line += ' ';
    if (IsAtom(value)) {
        line += value;
    } else if (IsSevenBit(value) && value.size() <= LONGEST_QUOTED) {
        line += '"';
        for (char c : value) {
            if (c == '"' || c == '\\')
                line += '\\';
            line += c;
        }
        line += '"';
    } else {
        // With UpTo4096, a value of 4096 bytes goes at once behind "{4096+}", while one of 4097
        // waits behind "{4097}".
        const bool waits = m_literalPlus == LiteralPlus::None ||
                           (m_literalPlus == LiteralPlus::UpTo4096 && value.size() > kLiteralMinusMost);
        line += '{' + std::to_string(value.size()) + (waits ? "}\r\n" : "+}\r\n");
        // The bytes after a waiting announcement begin a new piece. Growing the vector may move
        // its strings and leave line dangling, so m_pieces.back() is asked for again below.
        if (waits)
            m_pieces.emplace_back();
        m_pieces.back() += value;
    }
    return true;
}

bool Command::AddMailbox(std::string_view utf8)
{
    // Checked before encoding, which would turn a line break into Base64 and hide it from
    // AddString's own check.
    if (HoldsLineBreakOrNul(utf8))
        return false;
    if (SameWord(utf8, "INBOX"))
        return AddString("INBOX");
    std::string encoded;
    return EncodeMailboxName(utf8, encoded) && AddString(encoded);
}

std::vector<std::string> Command::Pieces() const
{
    std::vector<std::string> pieces = m_pieces;
    pieces.back() += "\r\n";
    return pieces;
}

}  // namespace imap
