// The numbers a failed connection leaves on Windows are Winsock's, as the failure texts
// of the sessions show them.
#ifdef _WIN32
#include "platform/Connection.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include "servers/ScriptedServer.h"

using platform::ConnectResult;

TEST(WinsockNumbers, TimeOutIsWsaeTimedOut) { EXPECT_EQ(platform::TimedOutErrorNumber(), 10060); }

TEST(WinsockNumbers, RefusedAndUnresolvedHosts)
{
    std::uint16_t closedPort;
    {
        ScriptedServer probe;  // a port that was just free
        closedPort = probe.Port();
    }
    auto connection = platform::CreateTcpConnection();
    EXPECT_EQ(connection->Connect("127.0.0.1", closedPort, 2000), ConnectResult::NotConnected);
    EXPECT_EQ(connection->LastError(), WSAECONNREFUSED);
    EXPECT_EQ(connection->Connect(kUnresolvableHost, 110, 2000), ConnectResult::NotResolved);
    EXPECT_EQ(connection->LastError(), WSAHOST_NOT_FOUND);
}

TEST(WinsockNumbers, ClosedConnectionRefusesToSendOrReceive)
{
    auto connection = platform::CreateTcpConnection();
    char byte;
    EXPECT_FALSE(connection->SendAll("x", 1, 100));
    EXPECT_EQ(connection->LastError(), WSAENOTCONN);
    EXPECT_EQ(connection->Receive(&byte, 1, 100), -1);
    EXPECT_EQ(connection->LastError(), WSAENOTCONN);
}
#endif  // _WIN32
