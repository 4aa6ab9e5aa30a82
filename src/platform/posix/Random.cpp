/*
 * Fills a string with random bytes from the kernel, looping because getrandom may return fewer
 * bytes than asked.
 */
#include "platform/Random.h"

#include <cerrno>

#include <sys/random.h>

namespace platform {

bool RandomBytes(std::size_t count, std::string& bytes)
{
    bytes.assign(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = ::getrandom(&bytes[filled], count - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // No half-filled buffer, its tail still zeros, reaches the caller.
            bytes.clear();
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace platform
