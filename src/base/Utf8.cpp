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
    std::size_t cut = 0;      // where the text is cut when it must leave room for the ellipsis
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
        if (at + length > text.size())
            length = 1;
        const std::size_t needs = length == 4 ? 2 : 1;
        if (used + needs <= (units > 0 ? units - 1 : 0))
            cut = at + length;
        used += needs;
        if (used > units)
            return units == 0 ? std::string() : text.substr(0, cut) + kEllipsis;
        at += length;
    }
    return text;
}
