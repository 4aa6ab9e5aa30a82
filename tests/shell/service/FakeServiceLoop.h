#pragma once
// A service loop for tests: it keeps the timers as set and the calls posted, and runs the
// posted calls when the test says so.
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "shell/service/ServiceLoop.h"

class FakeServiceLoop final : public shell_service::ServiceLoop {
public:
    void SetTimer(unsigned id, unsigned periodMs) override { timers[id] = periodMs; }
    void KillTimer(unsigned id) override { timers.erase(id); }
    void Post(std::function<void()> call) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(std::move(call));
    }
    // Runs what was posted, and what that posts, in order.
    void RunPosted()
    {
        for (;;) {
            std::function<void()> call;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_posted.empty())
                    return;
                call = std::move(m_posted.front());
                m_posted.pop_front();
            }
            call();
        }
    }

    std::map<unsigned, unsigned> timers;  // period by id

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_posted;
};
