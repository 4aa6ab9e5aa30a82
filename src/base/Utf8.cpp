/*
 * Reads, writes, converts and cuts UTF-8 text. Utf8SequenceAt is the strict reader, and
 * CharacterAt puts a Windows-1251 fallback over it, so the conversion to UTF-16 and the cuts get
 * through any bytes. The cuts move by whole characters, and those measured in UTF-16 units share
 * EndWithin.
 */
#include "base/Utf8.h"

#include "base/Cp1251.h"

namespace {

// The character at text[at]: its code point and its length in bytes, a byte that begins
// no valid sequence standing for its Windows-1251 character.
std::size_t CharacterAt(const std::string& text, std::size_t at, std::uint32_t& code)
{
    // A length of 0 means no valid sequence; taking one byte then keeps each caller's loop moving
    // forward.
    const std::size_t length = Utf8SequenceAt(text, at, code);
    if (length > 0)
        return length;
    code = Cp1251CodePoint(static_cast<unsigned char>(text[at]));
    return 1;
}

// A code point from 0x10000 up takes a surrogate pair in UTF-16.
std::size_t UnitsOf(std::uint32_t code) { return code >= 0x10000 ? 2 : 1; }

// Where the longest start of text within units ends, and the units it takes.
std::size_t EndWithin(const std::string& text, std::size_t units, std::size_t& used)
{
    used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::uint32_t code = 0;
        const std::size_t length = CharacterAt(text, at, code);
        // A character that fits only in part is left out whole, so a surrogate pair is never split
        // and used may end one below units.
        if (used + UnitsOf(code) > units)
            break;
        used += UnitsOf(code);
        at += length;
    }
    return at;
}

}  // namespace

std::size_t Utf8SequenceAt(const std::string& text, std::size_t at, std::uint32_t& code)
{
    // The caller must keep at below text.size(); the length test further down relies on it too, as
    // its subtraction is unsigned.
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Leads 0xC0 and 0xC1 are left out, since they could only begin overlong forms of ASCII.
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 gives 0, below its least of 0x800), values past the end of
    // Unicode, and surrogates, which UTF-8 may not hold.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Does not check code: a surrogate or a value above 0x10FFFF must be kept out by the caller, as
// Utf16ToUtf8 does.
void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsValidUtf8(const std::string& text)
{
    std::uint32_t code = 0;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length)
        if ((length = Utf8SequenceAt(text, at, code)) == 0)
            return false;
    return true;
}

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    // Enough for any text: no character takes more units than it has bytes, four bytes making two
    // units at most.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t code = 0;
        at += CharacterAt(text, at, code);
        if (code >= 0x10000) {
            // 0x1F600 less 0x10000 is 0xF600: its high ten bits 0x3D give 0xD83D, its low ten
            // 0x200 give 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else {
            // A surrogate without its partner has no UTF-8 form and becomes U+FFFD.
            AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
    }
    return out;
}

std::size_t Utf16Units(const std::string& text)
{
    std::size_t used = 0;
    // With no real bound the walk runs to the end of the text, and used is then its whole length
    // in units.
    EndWithin(text, SIZE_MAX, used);
    return used;
}

std::string CutToUtf16Units(const std::string& text, std::size_t units)
{
    std::size_t used = 0;
    return text.substr(0, EndWithin(text, units, used));
}

std::string CutToBytes(const std::string& text, std::size_t bytes)
{
    std::size_t end = 0;
    while (end < text.size()) {
        std::uint32_t code = 0;
        const std::size_t length = CharacterAt(text, end, code);
        // Compared by where the character would end, so the result may be a few bytes short of the
        // bound but never ends inside a character.
        if (end + length > bytes)
            break;
        end += length;
    }
    return text.substr(0, end);
}

std::string FitUtf16Units(const std::string& text, std::size_t units)
{
    static const std::string kEllipsis = "\xE2\x80\xA6";  // one unit
    std::size_t used = 0;
    const std::size_t whole = EndWithin(text, units, used);
    if (whole == text.size())
        return text;
    // There is no room even for the ellipsis, and units - 1 below would wrap round to the largest
    // size.
    if (units == 0)
        return std::string();
    // Measured again with one unit kept for the ellipsis: "abcd" within 3 units becomes "ab" and
    // the ellipsis.
    return text.substr(0, EndWithin(text, units - 1, used)) + kEllipsis;
}
