/*
 * Waits in poll on two descriptors, with the nearest timer as the time limit, and runs all
 * callbacks on the thread that called Run. Other threads reach the loop only through Post, which
 * queues a call under the mutex and then wakes the poll. The timers and the quit flag have no lock
 * and belong to the loop's thread. Each round handles posted calls, then signals, then timers, and
 * a quit seen before the timers leaves them out.
 */
#include "shell/service/EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace shell_service {

EventLoop::EventLoop(const std::vector<int>& signals)
{
    // The signals are blocked before the signalfd is made: an unblocked one would still take its
    // usual action, such as ending the process.
    sigemptyset(&m_signals);
    for (const int signal : signals)
        sigaddset(&m_signals, signal);
    ::pthread_sigmask(SIG_BLOCK, &m_signals, &m_oldMask);
    m_signalFd = ::signalfd(-1, &m_signals, SFD_CLOEXEC | SFD_NONBLOCK);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_signalFd < 0 || m_wakeFd < 0)
        m_failure = std::string("the event loop could not be made: ") + std::strerror(errno);
}

EventLoop::~EventLoop()
{
    if (m_signalFd >= 0)
        ::close(m_signalFd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    // A signal that came meanwhile and was not taken stays pending, and acts as it
    // always would once unblocked.
    ::pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}

bool EventLoop::Ready(std::string& why) const
{
    why = m_failure;
    return m_failure.empty();
}

// Setting an id that already exists replaces its period and starts the wait anew.
void EventLoop::SetTimer(unsigned id, unsigned periodMs)
{
    const std::chrono::milliseconds period(std::max(periodMs, 1u));  // 0 would tick without a pause
    m_timers[id] = Timer{period, Clock::now() + period};
}

void EventLoop::KillTimer(unsigned id) { m_timers.erase(id); }

void EventLoop::Post(std::function<void()> call)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(std::move(call));
    }
    // Written after the call is queued, so the woken loop finds it. A failed write for a full
    // counter loses nothing, since the descriptor is then readable already.
    const std::uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof one);
}

// Does not wake the poll, so it is meant for a callback running inside Run, which tests the flag
// afterwards.
void EventLoop::Quit(int code)
{
    m_quit = true;
    m_code = code;
}

int EventLoop::WaitMs() const
{
    if (m_timers.empty())
        return -1;
    Clock::time_point next = Clock::time_point::max();
    for (const auto& timer : m_timers)
        next = std::min(next, timer.second.due);
    // Rounded up: with 0.4 ms left, 0 would make poll return at once, again and again, until the
    // timer is due.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    // An overdue timer gives 0, and a wait beyond a day is cut to a day, after which the loop
    // simply computes it again.
    return static_cast<int>(std::clamp<decltype(wait)>(wait, 0, 24 * 60 * 60 * 1000));
}

int EventLoop::Run(const std::function<void(unsigned id)>& onTimer, const std::function<void(int signal)>& onSignal)
{
    m_quit = false;
    while (!m_quit) {
        pollfd watched[2] = {{m_wakeFd, POLLIN, 0}, {m_signalFd, POLLIN, 0}};
        if (::poll(watched, 2, WaitMs()) < 0 && errno != EINTR)
            return -1;

        std::uint64_t woken;
        // The wake count is emptied before the queue is taken. The other way round, a call posted
        // in between would lose its wake-up and lie there until something else happened.
        while (::read(m_wakeFd, &woken, sizeof woken) > 0) {
        }
        std::deque<std::function<void()>> posted;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // Taken out whole so that the calls run without the lock and may themselves Post; what
            // they add runs in the next round.
            posted.swap(m_posted);
        }
        for (auto& call : posted)
            call();

        signalfd_siginfo signal;
        while (::read(m_signalFd, &signal, sizeof signal) == static_cast<ssize_t>(sizeof signal))
            onSignal(static_cast<int>(signal.ssi_signo));
        if (m_quit)
            break;

        // A timer that ran late ticks once and then a whole period later: missed ticks
        // are not made up in a burst.
        const Clock::time_point now = Clock::now();
        // The ids are gathered first because onTimer may set or kill timers, which changes the map
        // being walked.
        std::vector<unsigned> due;
        for (auto& [id, timer] : m_timers)
            if (timer.due <= now) {
                // With a period of 1000 ms, a timer due at 5000 but reached at 7300 is next due at
                // 8300.
                timer.due = now + timer.period;
                due.push_back(id);
            }
        for (const unsigned id : due)
            if (!m_quit && m_timers.count(id) != 0)  // not killed by an earlier tick
                onTimer(id);
    }
    return m_code;
}

}  // namespace shell_service
