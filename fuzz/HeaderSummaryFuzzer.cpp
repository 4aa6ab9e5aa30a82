// Reading sender and subject from any bytes as a message's header, with this platform's
// text converter (so the charsets an encoded word names reach iconv as they come).
//
// Beyond the sanitizers' own checks, it traps when a promise is broken: a text that is not
// valid UTF-8, that holds a control character, a line or paragraph separator or a
// bidirectional override, that has blanks at its ends or two in a row, or that is longer
// than the bound; or a summary that changes when a body follows the header.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mail/MessageHeader.h"

namespace {

void Check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

// Decodes UTF-8 strictly on its own (not with the code under test) and checks each
// character; returns how many there are.
std::size_t CheckedCharacters(const std::string& text)
{
    std::size_t count = 0;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                                 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        Check(length > 0 && i + length <= text.size());
        std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            Check((next & 0xC0) == 0x80);
            code = (code << 6) | (next & 0x3F);
        }
        static const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        Check(code >= least[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF));
        Check(code >= 0x20 && (code < 0x7F || code > 0x9F));
        Check(code != 0x2028 && code != 0x2029 && (code < 0x202A || code > 0x202E) && (code < 0x2066 || code > 0x2069));
        Check(!(code == ' ' && (i == 0 || previous == ' ' || i + 1 == text.size())));
        previous = code;
        i += length;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string header(reinterpret_cast<const char*>(data), size);
    const platform::TextConverter& converter = platform::SystemTextConverter();
    const HeaderSummary summary = ReadHeaderSummary(header, converter);
    Check(CheckedCharacters(summary.sender) <= HEADER_SUMMARY_MAX_CHARS);
    Check(CheckedCharacters(summary.subject) <= HEADER_SUMMARY_MAX_CHARS);

    // The header's last line ended (its CR, if it stands last, taken as the line end's),
    // then the empty line and a body.
    const std::string lineEnd = !header.empty() && header.back() == '\r' ? "\n" : "\r\n";
    const std::string message = header + lineEnd + "\r\nFrom: body@fuzz.invalid\r\nSubject: body\r\n";
    const HeaderSummary withBody = ReadHeaderSummary(message, converter);
    Check(withBody.sender == summary.sender && withBody.subject == summary.subject);
    return 0;
}
