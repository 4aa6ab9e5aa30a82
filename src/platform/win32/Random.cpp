#include "platform/Random.h"

#include <windows.h>
#include <bcrypt.h>

namespace platform {

bool RandomBytes(std::size_t count, std::string& bytes)
{
    bytes.assign(count, '\0');
    if (count == 0)
        return true;
    if (count > 0xFFFFFFFFu || ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&bytes[0]), static_cast<ULONG>(count),
                                                 BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace platform
