/*
 * Words the failure of a transfer that moved too slowly, with its times rounded for a reader.
 */
#include "mail/Session.h"

#include "base/Format.h"

namespace {

// Milliseconds as seconds the way a reader takes them in: "60 s", "0.3 s".
std::string Seconds(long long milliseconds)
{
    // Tenths are shown only below 10 s and off a whole second: 300 gives "0.3 s", 2000 "2 s" and
    // 12600, rounded to the nearest second, "13 s".
    return milliseconds % 1000 == 0 || milliseconds >= 10000 ? StrFormat("%lld s", (milliseconds + 500) / 1000)
                                                              : StrFormat("%.1f s", static_cast<double>(milliseconds) / 1000);
}

}  // namespace

std::string SlowTransferText(const std::string& what, std::size_t bytes, long long elapsedMs, int timeoutMs,
                             int bytesPerSecond)
{
    return what + " in time: " + std::to_string(bytes) + " bytes in " + Seconds(elapsedMs) + ", less than " +
           std::to_string(bytesPerSecond) + " bytes a second after the first " + Seconds(timeoutMs);
}
