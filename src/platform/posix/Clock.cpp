/*
 * Tells the local date and time as calendar fields, through one clock shared by the whole process.
 */
#include "platform/Clock.h"

#include <ctime>

namespace platform {

namespace {

class LocalClock final : public Clock {
public:
    LocalTime Now() const override
    {
        const std::time_t now = std::time(nullptr);
        std::tm parts{};
        ::localtime_r(&now, &parts);
        // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
        return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
    }
};

}  // namespace

Clock& SystemClock()
{
    static LocalClock clock;
    return clock;
}

}  // namespace platform
