#pragma once
// The service's event loop on Linux: one thread that waits (poll) for the next timer, a
// call posted from another thread (an eventfd wakes it) or a signal (a signalfd: the
// signals are blocked and arrive as events, never in a handler), and runs what is due.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <signal.h>

#include "shell/service/ServiceLoop.h"

namespace shell_service {

class EventLoop final : public ServiceLoop {
public:
    // Blocks signals in the calling thread, and so in every thread it starts afterwards:
    // make the loop before any other thread. The destructor unblocks them again.
    explicit EventLoop(const std::vector<int>& signals);
    ~EventLoop() override;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // False when the loop could not be made (its descriptors), with why.
    bool Ready(std::string& why) const;

    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override;
    void Post(std::function<void()> call) override;

    // Waits and runs what is due until Quit: posted calls in their order, then the
    // signals that came, then the timers that are due. Gives Quit's code.
    int Run(const std::function<void(unsigned id)>& onTimer, const std::function<void(int signal)>& onSignal);
    // Ends Run once what is due now has run; on the loop's thread.
    void Quit(int code);

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        std::chrono::milliseconds period;
        Clock::time_point due;
    };
    int WaitMs() const;  // until the next timer, -1 for none

    sigset_t m_signals{};
    sigset_t m_oldMask{};
    int m_signalFd = -1;
    int m_wakeFd = -1;
    std::string m_failure;
    std::map<unsigned, Timer> m_timers;
    std::mutex m_mutex;  // guards m_posted
    std::deque<std::function<void()>> m_posted;
    bool m_quit = false;
    int m_code = 0;
};

}  // namespace shell_service
