#pragma once
// Text in the charsets that mail labels it with, turned into UTF-8 by the platform's own
// converter (iconv on Linux, the code pages of Windows), so that the program carries no
// tables of its own for them.
#include <string>

namespace platform {

class TextConverter {
public:
    enum class Result {
        Converted,       // utf8 holds the text
        UnknownCharset,  // the platform knows no charset of that name; utf8 is empty
        InvalidBytes,    // bytes that are no text in the charset (Invalid::Fail only); utf8 is empty
    };
    // What becomes of bytes that are no text in the charset.
    enum class Invalid {
        Fail,     // the conversion fails with InvalidBytes
        Replace,  // each becomes U+FFFD and the conversion goes on
    };

    virtual ~TextConverter() = default;

    // Converts bytes in the named charset to UTF-8. The name is a MIME charset name or one
    // of its common aliases, in any case ("utf-8", "koi8-r", "windows-1251" or "cp1251",
    // "iso-8859-1" or "latin1", "iso-8859-5", "iso-8859-15", "us-ascii", ...), or any other
    // the platform knows; a name carrying more than a charset (a '/', blanks) is unknown.
    // Empty bytes convert to an empty text in a known charset. Safe on any thread.
    virtual Result ToUtf8(const std::string& charset, const std::string& bytes, Invalid invalid,
                          std::string& utf8) const = 0;
};

// The converter of this platform.
const TextConverter& SystemTextConverter();

}  // namespace platform
