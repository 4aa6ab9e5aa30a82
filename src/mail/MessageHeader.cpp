#include "mail/MessageHeader.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "base/Base64.h"
#include "base/Cp1251.h"
#include "base/Utf8.h"

namespace {

using platform::TextConverter;

constexpr char ELLIPSIS[] = "\xE2\x80\xA6";     // U+2026

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameAsciiText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// ---- Fields ------------------------------------------------------------------------------

// The value of the first field of that name, unfolded (each line break before a blank
// removed), or nothing. Reading stops at the empty line that ends the header.
std::optional<std::string> FirstField(const std::string& header, const std::string& name)
{
    std::optional<std::string> value;
    std::size_t at = 0;
    while (at < header.size()) {
        const std::size_t lineEnd = header.find('\n', at);
        const std::size_t next = lineEnd == std::string::npos ? header.size() : lineEnd + 1;
        std::size_t end = lineEnd == std::string::npos ? header.size() : lineEnd;
        if (end > at && header[end - 1] == '\r')
            --end;
        if (end == at)
            break;  // the empty line: the body follows
        if (IsBlank(header[at])) {
            if (value)
                value->append(header, at, end - at);
        } else if (value) {
            break;  // the next field: ours is whole
        } else {
            // A field name is printable ASCII up to the colon; blanks may stand before it.
            std::size_t colon = at;
            while (colon < end && header[colon] > ' ' && header[colon] < 0x7F && header[colon] != ':')
                ++colon;
            std::size_t afterName = colon;
            while (colon < end && IsBlank(header[colon]))
                ++colon;
            if (colon < end && header[colon] == ':' && afterName > at &&
                SameAsciiText(header.substr(at, afterName - at), name))
                value = header.substr(colon + 1, end - colon - 1);
        }
        at = next;
    }
    return value;
}

// ---- Text --------------------------------------------------------------------------------

// Bytes no charset labels: UTF-8 when they are that, else Windows-1251.
std::string UnlabelledText(const std::string& bytes)
{
    return IsValidUtf8(bytes) ? bytes : Cp1251ToUtf8(bytes);
}

// The next code point of UTF-8 text from at, which it moves on; U+FFFD for a byte that
// starts no valid sequence.
std::uint32_t NextCodePoint(const std::string& text, std::size_t& at)
{
    std::uint32_t code = 0;
    const std::size_t length = Utf8SequenceAt(text, at, code);
    at += length > 0 ? length : 1;
    return length > 0 ? code : 0xFFFD;
}

// Unicode's format characters (general category Cf): invisible, yet they join or part
// letters, turn text around (the bidirectional marks, embeddings, overrides and
// isolates) or hide text (the tags), so a sender or subject could show other than it
// reads. As of Unicode 15.1, ascending.
struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};
const CodeRange kFormatCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool IsFormatCharacter(std::uint32_t code)
{
    for (const CodeRange& range : kFormatCharacters) {
        if (code < range.first)
            return false;
        if (code <= range.last)
            return true;
    }
    return false;
}

// Text for one line of a notification: what breaks or turns lines (control characters,
// line and paragraph separators) becomes a blank or goes, as do the format characters;
// blanks collapse; the result ends at the bound.
std::string OneLine(const std::string& utf8)
{
    std::vector<std::uint32_t> codes;
    std::size_t at = 0;
    bool blank = true;  // drops leading blanks
    while (at < utf8.size()) {
        std::uint32_t code = NextCodePoint(utf8, at);
        if (code == '\t' || code == '\n' || code == '\v' || code == '\f' || code == '\r' || code == 0x85 ||
            code == 0x2028 || code == 0x2029)
            code = ' ';
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || IsFormatCharacter(code))
            continue;
        if (code == ' ' && blank)
            continue;
        blank = code == ' ';
        codes.push_back(code);
    }
    if (!codes.empty() && codes.back() == ' ')
        codes.pop_back();
    bool cut = false;
    if (codes.size() > HEADER_SUMMARY_MAX_CHARS) {
        codes.resize(HEADER_SUMMARY_MAX_CHARS - 1);
        if (codes.back() == ' ')
            codes.pop_back();
        cut = true;
    }
    std::string line;
    for (const std::uint32_t code : codes)
        AppendUtf8(line, code);
    if (cut)
        line += ELLIPSIS;
    return line;
}

// ---- Encoded words (RFC 2047) ------------------------------------------------------------

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::string> DecodeQ(const std::string& text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            bytes += ' ';
        } else if (text[i] == '=') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// Base64 as mailers write it in words: the padding is sometimes left out.
std::optional<std::string> DecodeB(std::string text)
{
    if (text.size() % 4 == 1)
        return std::nullopt;
    while (text.size() % 4 != 0)
        text += '=';
    return Base64Decode(text);
}

// A piece of a header text: blanks, other text, or an encoded word's bytes.
struct Piece {
    enum class Kind { Blanks, Text, Encoded } kind;
    std::string bytes;
    std::string charset;  // of an encoded word, without a language
};

// The encoded word "=?charset?B|Q?text?=" at text[at], if one is there and decodes in a
// charset the converter knows; end is then just past it.
std::optional<Piece> EncodedWordAt(const std::string& text, std::size_t at, std::size_t& end,
                                   const TextConverter& converter)
{
    if (text.compare(at, 2, "=?") != 0)
        return std::nullopt;
    const std::size_t charsetEnd = text.find('?', at + 2);
    if (charsetEnd == std::string::npos || charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?')
        return std::nullopt;
    const char encoding = LowerAscii(text[charsetEnd + 1]);
    const std::size_t wordTextEnd = text.find('?', charsetEnd + 3);
    if ((encoding != 'b' && encoding != 'q') || wordTextEnd == std::string::npos ||
        wordTextEnd + 1 >= text.size() || text[wordTextEnd + 1] != '=')
        return std::nullopt;
    const std::string charsetAndLanguage = text.substr(at + 2, charsetEnd - at - 2);
    const std::string wordText = text.substr(charsetEnd + 3, wordTextEnd - charsetEnd - 3);
    for (const char c : charsetAndLanguage + wordText)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return std::nullopt;  // a word is one token
    const std::string charset = charsetAndLanguage.substr(0, charsetAndLanguage.find('*'));  // RFC 2231
    std::optional<std::string> bytes = encoding == 'b' ? DecodeB(wordText) : DecodeQ(wordText);
    std::string probe;
    if (charset.empty() || !bytes ||
        converter.ToUtf8(charset, "", TextConverter::Invalid::Replace, probe) == TextConverter::Result::UnknownCharset)
        return std::nullopt;
    end = wordTextEnd + 2;
    return Piece{Piece::Kind::Encoded, std::move(*bytes), charset};
}

// Header text with its encoded words decoded, in UTF-8 (not yet made one line).
std::string DecodeText(const std::string& text, const TextConverter& converter)
{
    std::vector<Piece> pieces;
    std::string unlabelled;  // all bytes outside encoded words, to tell their charset
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        if (std::optional<Piece> word = EncodedWordAt(text, at, end, converter)) {
            pieces.push_back(std::move(*word));
            at = end;
            continue;
        }
        const Piece::Kind kind = IsBlank(text[at]) ? Piece::Kind::Blanks : Piece::Kind::Text;
        if (pieces.empty() || pieces.back().kind != kind)
            pieces.push_back(Piece{kind, {}, {}});
        // Up to the next blank or non-blank, or the next place a word may begin.
        do {
            pieces.back().bytes += text[at];
            unlabelled += text[at];
            ++at;
        } while (at < text.size() && IsBlank(text[at]) == (kind == Piece::Kind::Blanks) && text[at] != '=');
    }

    const bool unlabelledIsUtf8 = IsValidUtf8(unlabelled);
    const auto kindAt = [&pieces](std::size_t i, Piece::Kind kind) { return i < pieces.size() && pieces[i].kind == kind; };
    std::string decoded;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (piece.kind == Piece::Kind::Blanks) {
            // Blanks between two encoded words go.
            if (i == 0 || !kindAt(i - 1, Piece::Kind::Encoded) || !kindAt(i + 1, Piece::Kind::Encoded))
                decoded += piece.bytes;
        } else if (piece.kind == Piece::Kind::Text) {
            decoded += unlabelledIsUtf8 ? piece.bytes : Cp1251ToUtf8(piece.bytes);
        } else {
            // Adjacent words of one charset are converted as one: mailers split a character
            // over two of them.
            std::string bytes = piece.bytes;
            for (;;) {
                std::size_t next = i + 1;
                if (kindAt(next, Piece::Kind::Blanks))
                    ++next;
                if (!kindAt(next, Piece::Kind::Encoded) || !SameAsciiText(pieces[next].charset, piece.charset))
                    break;
                bytes += pieces[next].bytes;
                i = next;
            }
            std::string utf8;
            converter.ToUtf8(piece.charset, bytes, TextConverter::Invalid::Replace, utf8);
            decoded += utf8;
        }
    }
    return decoded;
}

// ---- Addresses (RFC 5322) ----------------------------------------------------------------

// The first mailbox of an address list, in the raw bytes of its parts.
struct Mailbox {
    std::string phrase;   // the display name: words and quoted strings, comments out
    std::string address;  // in angle brackets, or the bare address
    std::string comment;  // the first comment
};

// A quoted string or a comment from text[at] (its opening character), its quoted pairs
// undone; at moves past its end. An open one runs to the end of the text.
std::string Delimited(const std::string& text, std::size_t& at)
{
    const char open = text[at];
    const char close = open == '(' ? ')' : '"';
    int depth = 1;
    std::string inside;
    ++at;
    while (at < text.size()) {
        const char c = text[at++];
        if (c == '\\' && at < text.size()) {
            inside += text[at++];
            continue;
        }
        if (open == '(' && c == '(') {
            ++depth;
        } else if (c == close && --depth == 0) {
            break;
        }
        inside += c;
    }
    return inside;
}

Mailbox FirstMailbox(const std::string& list)
{
    Mailbox box;
    std::string words;  // the phrase, or the bare address when no angle brackets come
    bool angled = false;
    std::size_t at = 0;
    while (at < list.size()) {
        const char c = list[at];
        if (c == '"') {
            const std::string quoted = Delimited(list, at);
            if (!angled)
                words += quoted;
        } else if (c == '(') {
            const std::string comment = Delimited(list, at);
            if (box.comment.empty())
                box.comment = comment;
            if (!angled)
                words += ' ';  // a comment parts words as a blank does
        } else if (c == '<' && !angled) {
            angled = true;
            ++at;
            while (at < list.size() && list[at] != '>') {
                if (list[at] == '(') {
                    Delimited(list, at);
                } else if (list[at] == '"') {
                    box.address += Delimited(list, at);
                } else {
                    if (!IsBlank(list[at]))
                        box.address += list[at];
                    ++at;
                }
            }
            ++at;  // past the '>'
        } else if (c == ',' || c == ';') {
            // An address ends here; empty ones (",," or a group's end) are passed over.
            if (angled || words.find_first_not_of(" \t") != std::string::npos)
                break;
            words.clear();
            ++at;
        } else if (c == ':' && !angled) {
            words.clear();  // a group's name: its first member follows
            box.comment.clear();
            ++at;
        } else {
            if (!angled)
                words += c;
            ++at;
        }
    }
    if (angled)
        box.phrase = words;
    else
        box.address = words;
    return box;
}

std::string Sender(const std::string& from, const TextConverter& converter)
{
    const Mailbox box = FirstMailbox(from);
    for (const std::string* name : {&box.phrase, &box.comment}) {
        std::string line = OneLine(DecodeText(*name, converter));
        if (!line.empty())
            return line;
    }
    return OneLine(UnlabelledText(box.address));
}

}  // namespace

HeaderSummary ReadHeaderSummary(const std::string& header, const platform::TextConverter& converter)
{
    HeaderSummary summary;
    if (const std::optional<std::string> from = FirstField(header, "From"))
        summary.sender = Sender(*from, converter);
    if (const std::optional<std::string> subject = FirstField(header, "Subject"))
        summary.subject = OneLine(DecodeText(*subject, converter));
    return summary;
}
