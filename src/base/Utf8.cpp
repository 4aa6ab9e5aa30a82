/*
 * Cuts, reads and writes UTF-8. The reader checks each sequence strictly, while the cutter goes by
 * lead bytes alone, so that it gets through any bytes.
 */
#include "base/Utf8.h"

namespace {

// The length of the UTF-8 sequence that begins with lead, 1 for a byte that begins none.
std::size_t SequenceLength(unsigned char lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

std::string FitUtf16Units(const std::string& text, std::size_t units)
{
    static const std::string kEllipsis = "\xE2\x80\xA6";  // one unit
    std::size_t used = 0;
    // Trails the scan: the last character end that still leaves a unit free.
    std::size_t cut = 0;      // where the text is cut when it must leave room for the ellipsis
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
        // A sequence that would run past the end counts as a single byte, so at never passes
        // text.size().
        if (at + length > text.size())
            length = 1;
        const std::size_t needs = length == 4 ? 2 : 1;
        // With units 5 and "abcdef", cut stops after "d"; the sixth letter makes used 6, and the
        // result is "abcd…", five units.
        if (used + needs <= (units > 0 ? units - 1 : 0))
            cut = at + length;
        used += needs;
        if (used > units)
            return units == 0 ? std::string() : text.substr(0, cut) + kEllipsis;
        at += length;
    }
    return text;
}

std::size_t Utf8SequenceAt(const std::string& text, std::size_t at, std::uint32_t& code)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        // Continuation bytes end here, as do 0xC0 and 0xC1, which could only begin overlong forms,
        // and leads above 0xF4.
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // E2 82 AC: 0x2, then 0x82, then 0x20AC, the euro sign.
        code = (code << 6) | (next & 0x3F);
    }
    // E0 80 80 decodes to 0, below the least of 0x800. By now code has been written, so it means
    // something only when the result is not 0.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // U+00E9 becomes C3 A9.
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
