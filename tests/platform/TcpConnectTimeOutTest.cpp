#include "platform/Connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "servers/ScriptedServer.h"

using platform::ConnectResult;

// A server that never accepts: once its backlog is full, the system drops further
// attempts and a connect has nothing to wait for but its own time-out.
TEST(TcpConnectTimeOut, ConnectToAFullBacklogTimesOut)
{
    ScriptedServer server;  // listening, never started, so nothing is accepted
    std::vector<std::unique_ptr<platform::Connection>> queued;
    for (int attempt = 0; attempt < 64; ++attempt) {
        auto connection = platform::CreateTcpConnection();
        const auto start = std::chrono::steady_clock::now();
        const ConnectResult result = connection->Connect("127.0.0.1", server.Port(), 100);
        const auto waited = std::chrono::steady_clock::now() - start;
        if (result == ConnectResult::Connected) {
            queued.push_back(std::move(connection));
            continue;
        }
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        EXPECT_EQ(result, ConnectResult::NotConnected);
        EXPECT_EQ(connection->LastError(), platform::TimedOutErrorNumber());
        EXPECT_GE(waited, std::chrono::milliseconds(90));
        EXPECT_FALSE(connection->IsOpen());
        return;
    }
    GTEST_SKIP() << "the system queued 64 connections without accepting any";
}
