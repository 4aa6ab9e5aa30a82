// The service's event loop: calls posted from other threads run on its thread in order,
// timers tick until killed, signals arrive as events, and Quit ends it with its code.
#include "shell/service/EventLoop.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace {

using shell_service::EventLoop;

bool Blocked(int signal)
{
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

TEST(EventLoop, CallsPostedFromOtherThreadsRunOnItsThreadInTheirOrder)
{
    EventLoop loop({});
    std::string why;
    ASSERT_TRUE(loop.Ready(why)) << why;
    const std::thread::id self = std::this_thread::get_id();
    std::vector<int> ran;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            loop.Post([&, i] {
                EXPECT_EQ(std::this_thread::get_id(), self);
                ran.push_back(i);
            });
        loop.Post([&] { loop.Quit(7); });
    });
    EXPECT_EQ(loop.Run([](unsigned) { ADD_FAILURE() << "no timer"; }, [](int) { ADD_FAILURE() << "no signal"; }), 7);
    poster.join();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

TEST(EventLoop, TimersTickUntilKilledAndOneSetAgainStartsAfresh)
{
    EventLoop loop({});
    loop.SetTimer(1, 2);
    loop.SetTimer(2, 60 * 60 * 1000);  // an hour: never within the test
    loop.SetTimer(3, 0);               // taken as a millisecond, not a spin
    std::vector<unsigned> ticks;
    const int code = loop.Run(
        [&](unsigned id) {
            ticks.push_back(id);
            if (id == 3)
                loop.KillTimer(3);
            if (std::count(ticks.begin(), ticks.end(), 1u) == 3) {
                loop.KillTimer(1);
                loop.SetTimer(2, 1);  // now soon
            }
            if (id == 2)
                loop.Quit(0);
        },
        [](int) {});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 1u), 3);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 2u), 1);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 3u), 1);
    EXPECT_EQ(ticks.back(), 2u);
}

// The signals are blocked while the loop lives, in its thread and in threads it starts
// afterwards, and arrive as events; afterwards they are as they were.
TEST(EventLoop, SignalsArriveAsEventsWhileItLives)
{
    ASSERT_FALSE(Blocked(SIGUSR1));
    std::set<int> arrived;
    {
        EventLoop loop({SIGUSR1, SIGUSR2});
        EXPECT_TRUE(Blocked(SIGUSR1));
        bool blockedInLater = false;
        std::thread([&] { blockedInLater = Blocked(SIGUSR2); }).join();
        EXPECT_TRUE(blockedInLater);
        const pthread_t self = ::pthread_self();
        std::thread sender([self] {
            ::pthread_kill(self, SIGUSR1);
            ::pthread_kill(self, SIGUSR2);
        });
        loop.Run([](unsigned) {},
                 [&](int signal) {
                     arrived.insert(signal);
                     if (arrived.size() == 2)
                         loop.Quit(0);
                 });
        sender.join();
    }
    EXPECT_EQ(arrived, (std::set<int>{SIGUSR1, SIGUSR2}));
    EXPECT_FALSE(Blocked(SIGUSR1));
}

}  // namespace
