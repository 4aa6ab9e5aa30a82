#include "mail/TransmissionText.h"

#include <cstring>

namespace {

const char kCrLf[] = "\r\n";
const char kDot[] = ".";

}  // namespace

bool EmitTransmissionText(const char* data, std::size_t length, const TransmissionEmit& emit)
{
    const char* const end = data + length;
    const char* run = data;  // start of the bytes of data not yet emitted
    const char* at = data;   // the start of the line being looked at
    bool madeLineEnd = false;  // the line at `at` follows a line end this function made
    const char* lf = nullptr;  // the first LF at or after `at` (end when there is none)
    auto flush = [&](const char* upTo) {
        const bool sent = upTo == run || emit(run, static_cast<std::size_t>(upTo - run));
        run = upTo;
        return sent;
    };
    while (at < end) {
        // At a line start: a dot that a POP3 server did not double, or a line of one dot.
        if (*at == '.' && (madeLineEnd || at + 1 == end || at[1] == '\r' || at[1] == '\n')) {
            if (!flush(at) || !emit(kDot, 1))
                return false;
        }
        // The line's end: the first CR or LF (a CR without an LF after it is not one). The
        // LF found is kept while lone CRs come before it, so every byte is looked at once.
        if (lf == nullptr || lf < at) {
            lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            if (lf == nullptr)
                lf = end;
        }
        const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(lf - at)));
        if (cr != nullptr && lf != end && cr + 1 == lf) {
            at = lf + 1;  // CR LF, as it should be
            madeLineEnd = false;
            continue;
        }
        const char* lone = cr != nullptr ? cr : lf != end ? lf : nullptr;
        if (lone == nullptr) {
            // The last line, without its line end.
            return flush(end) && emit(kCrLf, 2);
        }
        if (!flush(lone) || !emit(kCrLf, 2))
            return false;
        run = lone + 1;  // the lone CR or LF is replaced
        at = lone + 1;
        madeLineEnd = true;
    }
    return flush(end);
}
