/*
 * Runs the platform's TCP connection against a scripted server on the loopback interface. Each
 * test that exchanges data scripts the server first, starts it, and only then connects to the port
 * it reports. Results are checked by return value, with LastError telling a time-out from other
 * failures: Receive gives a byte count, 0 when the server has closed, or -1. Timed checks measure
 * with the steady clock, so a change of the system time can't upset them.
 */
#include "platform/Connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "servers/ScriptedServer.h"

using platform::ConnectResult;

TEST(TcpConnection, ExchangesBytesWithAServer)
{
    ScriptedServer server;
    // The server greets first and then waits for a line, so the client must receive before it
    // sends.
    server.Send("hello\r\n").ReadLine();
    server.Start();

    auto connection = platform::CreateTcpConnection();
    ASSERT_EQ(connection->Connect("127.0.0.1", server.Port(), 2000), ConnectResult::Connected);
    char buffer[64];
    const long got = connection->Receive(buffer, sizeof buffer, 2000);
    ASSERT_EQ(got, 7);
    EXPECT_EQ(std::string(buffer, 7), "hello\r\n");
    ASSERT_TRUE(connection->SendAll("bye\r\n", 5, 2000));
    EXPECT_EQ(server.Received(), "bye\r\n");
    // The script ends after one line, so the next receive finds the end of the stream: 0, which is
    // distinct from the -1 of a time-out.
    EXPECT_EQ(connection->Receive(buffer, sizeof buffer, 2000), 0);  // closed by the server
}

TEST(TcpConnection, ReceiveTimesOutOnASilentServer)
{
    ScriptedServer server;
    server.Stall();
    server.Start();

    auto connection = platform::CreateTcpConnection();
    ASSERT_EQ(connection->Connect("127.0.0.1", server.Port(), 2000), ConnectResult::Connected);
    char buffer[16];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection->Receive(buffer, sizeof buffer, 150), -1);
    EXPECT_EQ(connection->LastError(), platform::TimedOutErrorNumber());
    // The bound is 10 ms below the 150 asked for, leaving room for timer rounding while still
    // proving that the call waited.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
    connection->Close();
}

TEST(TcpConnection, ReportsRefusedAndUnresolvedHosts)
{
    // The port outlives the probe that held it: the inner block destroys the server, and its
    // number then names a port with no listener, so connecting is refused.
    std::uint16_t closedPort;
    {
        ScriptedServer probe;  // a port that was just free
        closedPort = probe.Port();
    }
    auto connection = platform::CreateTcpConnection();
    EXPECT_EQ(connection->Connect("127.0.0.1", closedPort, 2000), ConnectResult::NotConnected);
    EXPECT_NE(connection->LastError(), 0);
    EXPECT_FALSE(connection->IsOpen());
    // The same object is used again after a refused connect, so a failed attempt must leave it fit
    // for another.
    EXPECT_EQ(connection->Connect(kUnresolvableHost, 110, 2000), ConnectResult::NotResolved);
    EXPECT_NE(connection->LastError(), 0);
}

TEST(TcpConnection, ConnectsOverIPv6AndNamesItsPeer)
{
    ScriptedServer server(ScriptedServer::Loopback::IPv6);
    server.Send("hello\r\n").ReadLine();
    server.Start();

    auto connection = platform::CreateTcpConnection();
    // The peer has a name only while connected: empty before Connect and again after Close.
    EXPECT_EQ(connection->PeerAddress(), "");
    ASSERT_EQ(connection->Connect("::1", server.Port(), 2000), ConnectResult::Connected);
    EXPECT_EQ(connection->PeerAddress(), "::1");
    char buffer[16];
    ASSERT_EQ(connection->Receive(buffer, sizeof buffer, 2000), 7);
    ASSERT_TRUE(connection->SendAll("bye\r\n", 5, 2000));
    EXPECT_EQ(server.Received(), "bye\r\n");
    connection->Close();
    EXPECT_EQ(connection->PeerAddress(), "");
}

TEST(TcpConnection, NamesAnIPv4Peer)
{
    ScriptedServer server;
    server.Send("hi\r\n");
    server.Start();
    auto connection = platform::CreateTcpConnection();
    // A host name may resolve to both ::1 and 127.0.0.1. This server is reached over IPv4, so the
    // peer reported must be the address that answered, not merely the first one resolved.
    ASSERT_EQ(connection->Connect("localhost", server.Port(), 2000), ConnectResult::Connected);
    EXPECT_EQ(connection->PeerAddress(), "127.0.0.1");
}

TEST(TcpConnection, AnIPv6ServerIsNotReachedOverIPv4)
{
    // Nothing listens on 127.0.0.1 at the IPv6 server's port (tried every address, refused).
    ScriptedServer server(ScriptedServer::Loopback::IPv6);
    auto connection = platform::CreateTcpConnection();
    EXPECT_EQ(connection->Connect("127.0.0.1", server.Port(), 2000), ConnectResult::NotConnected);
    EXPECT_NE(connection->LastError(), 0);
}

// A send takes what the stream takes at once, without waiting for the rest: into a server
// that reads nothing the way fills, and a send that finds no room ends at its time-out,
// or at once when another thread aborts the connection.
TEST(TcpConnection, SendTakesWhatFitsAndEndsAtItsTimeOutOrAnAbort)
{
    ScriptedServer server;
    // The pause has to outlast the filling, the 150 ms time-out and the abort after 100 ms. If the
    // server read sooner, room would appear and the sends would go on.
    server.Pause(1500);
    server.Start();

    auto connection = platform::CreateTcpConnection();
    ASSERT_EQ(connection->Connect("127.0.0.1", server.Port(), 2000), ConnectResult::Connected);
    // 64 MiB is meant to exceed what the socket buffers at both ends hold, so the first send can
    // take only part of it.
    const std::string text(64 * 1024 * 1024, 'x');
    const long first = connection->Send(text.data(), text.size(), 2000);
    ASSERT_GT(first, 0);
    EXPECT_LT(static_cast<std::size_t>(first), text.size());
    std::size_t sent = static_cast<std::size_t>(first);
    const auto start = std::chrono::steady_clock::now();
    long got = 0;
    // Each send resumes where the last one stopped. The loop ends with -1 once no room appears for
    // 150 ms; had the whole text fitted, got would not be -1 and the next check would fail.
    while (sent < text.size() && (got = connection->Send(text.data() + sent, text.size() - sent, 150)) > 0)
        sent += static_cast<std::size_t>(got);
    EXPECT_EQ(got, -1);
    EXPECT_EQ(connection->LastError(), platform::TimedOutErrorNumber());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));

    // The way is already full here, so the main thread is waiting inside Send when the abort
    // arrives about 100 ms later.
    std::thread aborter([&connection] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        connection->Abort();
    });
    const auto waited = std::chrono::steady_clock::now();
    while ((got = connection->Send(text.data() + sent, text.size() - sent, 5000)) > 0)
        sent += static_cast<std::size_t>(got);
    // Ending within 1000 ms, far short of the 5000 allowed, shows that the abort woke the send;
    // the error number must differ from a time-out's too.
    EXPECT_LT(std::chrono::steady_clock::now() - waited, std::chrono::milliseconds(1000));
    EXPECT_NE(connection->LastError(), platform::TimedOutErrorNumber());
    // The thread holds a reference to connection, so it must finish before the connection is
    // closed and destroyed.
    aborter.join();
    connection->Close();
}
