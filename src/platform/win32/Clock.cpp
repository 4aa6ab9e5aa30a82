/*
 * Reads the local wall-clock time from Windows, to the second, through one Clock object shared by
 * all callers.
 */
#include "platform/Clock.h"

#include <windows.h>

namespace platform {

namespace {

class LocalClock final : public Clock {
public:
    LocalTime Now() const override
    {
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    }
};

}  // namespace

Clock& SystemClock()
{
    static LocalClock clock;
    return clock;
}

}  // namespace platform
