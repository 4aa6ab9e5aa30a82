#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <tuple>

namespace {

using Stamp = std::tuple<int, int, int, int, int, int>;

Stamp StampOf(const platform::LocalTime& t) { return {t.year, t.month, t.day, t.hour, t.minute, t.second}; }

// The C library's local time, in the same units: four-digit year, months from 1.
Stamp LibraryNow()
{
    const std::time_t now = std::time(nullptr);
    const std::tm* parts = std::localtime(&now);
    return {parts->tm_year + 1900, parts->tm_mon + 1, parts->tm_mday, parts->tm_hour, parts->tm_min, parts->tm_sec};
}

// The system clock gives the same local time as the C library, in the units the journal
// stamp prints (a month counted from 0 or a year from 1900 would show here).
TEST(SystemClock, GivesTheLocalTimeInCalendarUnits)
{
#ifdef _WIN32
    // The Windows C library would take a Unix-style TZ from the environment (Wine passes
    // it on) where the system uses its own time zone.
    _putenv_s("TZ", "");
    _tzset();
#endif
    const Stamp before = LibraryNow();
    const Stamp now = StampOf(platform::SystemClock().Now());
    const Stamp after = LibraryNow();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

}  // namespace
