// CPopSession's STLS and implicit TLS, byte for byte against scripted servers, over a
// stand-in TLS stream that marks its handshake on the wire.
#include "mail/PopSession.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/FakeTls.h"
#include "servers/ScriptedServer.h"

namespace {

// It shows up among the bytes the server received, so comparing one string checks both what was
// sent and whether it came before or after the handshake.
const std::string kMarker = FakeTls::kHandshakeMarker;

class PopSecurityTest : public ::testing::Test {
protected:
    PopSecurityTest()
    {
        session->SetTimeout(2000);
    }

    // The script must be complete before this call, as it starts the server. A failed Connect
    // skips Login, so the error text read afterwards is Connect's.
    bool Check()
    {
        server.Start();
        return session->Connect("127.0.0.1", server.Port()) && session->Login("me", "s3cret");
    }

    // USER, PASS and STAT accepted, two messages.
    ScriptedServer& LogIn()
    {
        return server.ReadLine().Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK 2 320\r\n");
    }

    // Destroying the session lets go of the connection before the received bytes are read. The
    // pointer is null afterwards, so a test has to check GetError earlier.
    std::string Transcript()
    {
        session.reset();
        return server.Received();
    }

    const std::string kLogin = "USER me\r\nPASS s3cret\r\nSTAT\r\n";
    // Declared before session because the session's initializer calls tls.Factory(), and members
    // are built in this order and destroyed in reverse.
    FakeTls tls;
    ScriptedServer server;
    std::unique_ptr<CPopSession> session = std::make_unique<CPopSession>(platform::CreateTcpConnection(), tls.Factory());
};

TEST_F(PopSecurityTest, DefaultsKeepTheRecordedPlainSession)
{
    server.Send("+OK ready\r\n");
    LogIn().ReadLine();
    ASSERT_TRUE(Check()) << session->GetError();
    EXPECT_EQ(Transcript(), "USER me\r\nPASS s3cret\r\nSTAT\r\n");
    EXPECT_TRUE(tls.peers.empty());
}

TEST_F(PopSecurityTest, StlsAfterTheGreetingThenTheLoginInside)
{
    session->SetSecurity(SECURITY_STARTTLS, "ee:d0");
    // The second ReadLine takes the handshake marker. Without it the marker would use up the
    // ReadLine meant for USER and shift the replies by one command.
    server.Send("+OK ready\r\n").ReadLine().Send("+OK Begin TLS negotiation now.\r\n").ReadLine();
    LogIn().ReadLine();
    ASSERT_TRUE(Check()) << session->GetError();
    EXPECT_EQ(session->m_nCount, 2);
    EXPECT_EQ(Transcript(), "STLS\r\n" + kMarker + kLogin);
    ASSERT_EQ(tls.peers.size(), 1u);
    EXPECT_EQ(tls.peers[0].host, "127.0.0.1");
    EXPECT_EQ(tls.peers[0].fingerprint, "ee:d0");
}

TEST_F(PopSecurityTest, ImplicitTlsHandshakesBeforeTheGreeting)
{
    session->SetSecurity(SECURITY_TLS, "");
    server.ReadLine().Send("+OK ready\r\n");
    LogIn().ReadLine();
    ASSERT_TRUE(Check()) << session->GetError();
    EXPECT_EQ(Transcript(), kMarker + kLogin);
    EXPECT_EQ(tls.handshakes, 1);
}

TEST_F(PopSecurityTest, ARefusedStlsFailsWithTheServersReply)
{
    session->SetSecurity(SECURITY_STARTTLS, "");
    server.Send("+OK ready\r\n").ReadLine().Send("-ERR TLS support isn't enabled.\r\n").ReadLine();
    EXPECT_FALSE(Check());
    EXPECT_EQ(session->GetError(), "-ERR TLS support isn't enabled.");
    EXPECT_EQ(Transcript(), "STLS\r\n");
}

TEST_F(PopSecurityTest, AFailedHandshakeSendsNoCredentials)
{
    tls.failure = "TLS failed: unknown issuer, the server's certificate is not signed by a trusted authority";
    session->SetSecurity(SECURITY_STARTTLS, "");
    // The first of the two last ReadLines takes the marker; the second would record a USER line if
    // one followed the failed handshake.
    server.Send("+OK ready\r\n").ReadLine().Send("+OK go\r\n").ReadLine().ReadLine();
    EXPECT_FALSE(Check());
    EXPECT_EQ(session->GetError(), tls.failure);
    EXPECT_EQ(Transcript(), "STLS\r\n" + kMarker);
}

TEST_F(PopSecurityTest, PlainTextAfterTheStlsReplyIsDropped)
{
    session->SetSecurity(SECURITY_STARTTLS, "");
    // The -ERR line comes in the same send as the +OK. Kept in the buffer, it would be read as the
    // reply to USER and the login would fail.
    server.Send("+OK ready\r\n").ReadLine().Send("+OK go\r\n-ERR injected\r\n").ReadLine();
    LogIn().ReadLine();
    ASSERT_TRUE(Check()) << session->GetError();
    EXPECT_EQ(Transcript(), "STLS\r\n" + kMarker + kLogin);
}

TEST_F(PopSecurityTest, AnUnknownSecuritySettingSendsNothing)
{
    session->SetSecurity(7, "");
    EXPECT_FALSE(session->Connect("127.0.0.1", server.Port()));
    EXPECT_EQ(session->GetError(), UnknownSecurityText(7));
    EXPECT_TRUE(tls.peers.empty());
}

}  // namespace
