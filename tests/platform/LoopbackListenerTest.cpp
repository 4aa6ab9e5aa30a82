/*
 * Drives both ends of a loopback connection from one thread, then checks that random bytes vary
 * between calls. Listen must come first, because the client connects to the port read after it.
 * The client's Connect returns before Accept is called, so no second thread is needed there.
 */
#include "platform/Listener.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr auto kNoHang = std::chrono::seconds(20);

TEST(LoopbackListenerTest, TakesAConnectionOnItsPortAndTalksBothWays)
{
    auto listener = platform::CreateLoopbackListener();
    int error = 0;
    ASSERT_TRUE(listener->Listen(error)) << error;
    ASSERT_NE(listener->Port(), 0);

    auto client = platform::CreateTcpConnection();
    ASSERT_EQ(client->Connect("127.0.0.1", listener->Port(), 5000), platform::ConnectResult::Connected);
    std::unique_ptr<platform::Connection> accepted = listener->Accept(5000);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->PeerAddress(), "127.0.0.1");

    ASSERT_TRUE(client->SendAll("GET /?code=1 HTTP/1.1\r\n", 23, 5000));
    char buffer[64];
    const long got = accepted->Receive(buffer, sizeof buffer, 5000);
    ASSERT_GT(got, 0);
    // Receive may hand over only part of what was sent, so the comparison is with a prefix of the
    // same length: 5 bytes must be "GET /".
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), std::string("GET /?code=1 HTTP/1.1\r\n").substr(0, got));
    ASSERT_TRUE(accepted->SendAll("HTTP/1.1 200 OK\r\n", 17, 5000));
    EXPECT_GT(client->Receive(buffer, sizeof buffer, 5000), 0);
}

TEST(LoopbackListenerTest, AWaitEndsAtItsTimeOutOrAtAnAbort)
{
    auto listener = platform::CreateLoopbackListener();
    int error = 0;
    ASSERT_TRUE(listener->Listen(error));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(listener->Accept(100));

    // Accept holds this thread, so the abort has to come from another. It comes after about 100
    // ms, far below the 60 s wait, so ending within kNoHang shows that the abort worked.
    std::thread aborter([&listener] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        listener->Abort();
    });
    EXPECT_FALSE(listener->Accept(60000));
    aborter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kNoHang);
    EXPECT_FALSE(listener->Accept(60000));  // aborted for good
}

TEST(RandomTest, BytesDifferEachTime)
{
    std::string first, second;
    ASSERT_TRUE(platform::RandomBytes(32, first));
    ASSERT_TRUE(platform::RandomBytes(32, second));
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(first, second);
    EXPECT_NE(first, std::string(32, '\0'));
}

}  // namespace
