#pragma once
// A clock that shows whatever time the test sets.
#include "platform/Clock.h"

class FakeClock final : public platform::Clock {
public:
    platform::LocalTime Now() const override { return m_now; }

    void Set(int year, int month, int day, int hour, int minute, int second)
    {
        m_now = {year, month, day, hour, minute, second};
    }

private:
    platform::LocalTime m_now{2003, 3, 1, 9, 5, 3};
};
