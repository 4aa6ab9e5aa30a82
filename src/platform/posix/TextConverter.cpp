#include "platform/TextConverter.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD

// A charset name as mail writes one. iconv reads more into a name ("//TRANSLIT",
// "//IGNORE" and the like), which a message must not choose.
bool IsCharsetName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (const char c : name) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-' && c != '_' && c != '.' && c != ':' && c != '+')
            return false;
    }
    return true;
}

class IconvConverter final : public TextConverter {
public:
    Result ToUtf8(const std::string& charset, const std::string& bytes, Invalid invalid, std::string& utf8) const override
    {
        utf8.clear();
        if (!IsCharsetName(charset))
            return Result::UnknownCharset;
        // A descriptor for each call: iconv keeps shift states in it, and checks run on
        // threads of their own.
        const iconv_t cd = ::iconv_open("UTF-8", charset.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1))
            return Result::UnknownCharset;

        char* in = const_cast<char*>(bytes.data());  // iconv's signature; it only reads
        std::size_t inLeft = bytes.size();
        char buffer[1024];
        Result result = Result::Converted;
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t done = ::iconv(cd, &in, &inLeft, &out, &room);
            const int error = errno;
            utf8.append(buffer, static_cast<std::size_t>(out - buffer));
            if (done != static_cast<std::size_t>(-1) || error == E2BIG)
                continue;
            // EILSEQ: a sequence that is no text; EINVAL: one cut short at the end.
            if (invalid == Invalid::Fail) {
                result = Result::InvalidBytes;
                break;
            }
            utf8 += REPLACEMENT;
            if (error == EILSEQ) {
                ++in;
                --inLeft;
            } else {
                inLeft = 0;
            }
        }
        if (result == Result::Converted) {
            // What a stateful charset still holds back (a return to its initial state).
            char* out = buffer;
            std::size_t room = sizeof buffer;
            ::iconv(cd, nullptr, nullptr, &out, &room);
            utf8.append(buffer, static_cast<std::size_t>(out - buffer));
        } else {
            utf8.clear();
        }
        ::iconv_close(cd);
        return result;
    }
};

}  // namespace

const TextConverter& SystemTextConverter()
{
    static const IconvConverter converter;
    return converter;
}

}  // namespace platform
