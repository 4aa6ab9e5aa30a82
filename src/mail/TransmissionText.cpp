#include "mail/TransmissionText.h"

#include "base/ByteSearch.h"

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
        // The line's end: its first CR or LF, a CR LF as it should be, or else a lone one.
        const char* const stop = FindEitherByte(at, end, '\r', '\n');
        if (stop == end) {
            // The last line, without its line end.
            return flush(end) && emit(kCrLf, 2);
        }
        if (*stop == '\r' && stop + 1 < end && stop[1] == '\n') {
            at = stop + 2;
            madeLineEnd = false;
            continue;
        }
        if (!flush(stop) || !emit(kCrLf, 2))
            return false;
        run = stop + 1;  // the lone CR or LF is replaced
        at = stop + 1;
        madeLineEnd = true;
    }
    return flush(end);
}
