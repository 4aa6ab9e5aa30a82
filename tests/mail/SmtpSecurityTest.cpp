// CSmtpSession's STARTTLS, implicit TLS and login, byte for byte against scripted
// servers, over a stand-in TLS stream that marks its handshake on the wire.
#include "mail/SmtpSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Base64.h"
#include "fakes/FakeTls.h"
#include "fakes/PeerElsewhere.h"
#include "servers/ScriptedServer.h"

namespace {

// Servers greet with 220 and the client speaks only afterwards, so a script sends this before its
// first EHLO is read. Under implicit TLS the handshake marker comes earlier still.
const std::string kGreeting = "220 mail.test ESMTP\r\n";
const std::string kMarker = FakeTls::kHandshakeMarker;
// The length 10 is needed because the text starts with a NUL: built from the pointer alone, the
// string would be empty. The bytes are NUL, "me" (2), NUL and "s3cret" (6).
const std::string kPlain = "AUTH PLAIN " + Base64Encode(std::string("\0me\0s3cret", 10)) + "\r\n";

// Each test queues the server's steps first, then connects, then compares the bytes the server
// received. Session settings must follow any call to Use, which replaces the session and with it
// whatever was set on the old one.
class SmtpSecurityTest : public ::testing::Test {
protected:
    SmtpSecurityTest() { Use(platform::CreateTcpConnection()); }

    // A new session over connection, with the fake encrypted stream.
    void Use(std::unique_ptr<platform::Connection> connection)
    {
        // Every session gets its factory from the one tls member, so that member records the peers
        // and handshakes of all sessions in a test.
        session = std::make_unique<CSmtpSession>(std::move(connection), tls.Factory());
        session->SetTimeout(2000);
    }

    bool Connect()
    {
        // Start comes after the whole script is queued, so tests add their last step before they
        // call Connect.
        server.Start();
        return session->Connect("127.0.0.1", server.Port(), "Quillbox");
    }

    // EHLO answered with these extension lines.
    ScriptedServer& Ehlo(const std::string& extensions)
    {
        // The first line has "250-", which says more lines follow. The extensions must therefore
        // end in a line with "250 " and a space, as in "250-SIZE 1000\r\n250 STARTTLS\r\n", or the
        // client would go on waiting for the end of the reply.
        return server.ReadLine().Send("250-mail.test\r\n" + extensions);
    }

    // Scripts one whole mail: MAIL, RCPT, DATA, then the text up to its end line. Tests put one
    // more ReadLine behind it, so that a command the client should not send would show up in the
    // transcript.
    ScriptedServer& Accept()
    {
        return server.ReadLine().Send("250 2.1.0 Ok\r\n").ReadLine().Send("250 2.1.5 Ok\r\n")
            .ReadLine().Send("354 go\r\n").ReadUntil("\r\n.\r\n").Send("250 2.0.0 queued\r\n");
    }

    bool Send() { return session->SendMail("from@mail.test", "to@mail.test", "hi\r\n", 4); }

    std::string Transcript()
    {
        // Destroying the session closes the connection, which lets a script still waiting in its
        // last ReadLine come to an end. GetError must be read before this, as session is null
        // afterwards.
        session.reset();
        return server.Received();
    }

    // The empty line before the dot is expected: the text "hi\r\n" already ends its line, and the
    // session still adds "\r\n.\r\n" in full.
    const std::string kTransaction = "MAIL FROM:<from@mail.test>\r\nRCPT TO:<to@mail.test>\r\nDATA\r\nhi\r\n\r\n.\r\n";
    FakeTls tls;
    ScriptedServer server;
    // Declared after tls and server, so it is destroyed before them.
    std::unique_ptr<CSmtpSession> session;
};

TEST_F(SmtpSecurityTest, DefaultsKeepTheRecordedPlainSession)
{
    // A session recorded before any security setting existed: greeting, HELO, one mail.
    server.Send(kGreeting).ReadLine().Send("250 mail.test\r\n");
    Accept().ReadLine();
    ASSERT_TRUE(Connect()) << session->GetError();
    ASSERT_TRUE(Send()) << session->GetError();
    EXPECT_EQ(Transcript(), "HELO Quillbox\r\n"
                            "MAIL FROM:<from@mail.test>\r\n"
                            "RCPT TO:<to@mail.test>\r\n"
                            "DATA\r\n"
                            "hi\r\n"
                            "\r\n.\r\n");
    EXPECT_TRUE(tls.peers.empty());
}

TEST_F(SmtpSecurityTest, StartTlsThenEhloAgainAndAuthPlainInside)
{
    session->SetSecurity(SECURITY_STARTTLS, "AB:CD");
    session->SetLogin("me", "s3cret");
    server.Send(kGreeting);
    // The last ReadLine takes the handshake marker, not a command. The next EHLO is then read by
    // its own Ehlo step.
    Ehlo("250-SIZE 1000\r\n250 STARTTLS\r\n").ReadLine().Send("220 2.0.0 Ready to start TLS\r\n").ReadLine();
    Ehlo("250 AUTH PLAIN LOGIN\r\n").ReadLine().Send("235 2.7.0 Authentication successful\r\n");
    Accept().ReadLine();
    ASSERT_TRUE(Connect()) << session->GetError();
    // After a success GetError holds the server's last reply, here the one to AUTH.
    EXPECT_EQ(session->GetError(), "235 2.7.0 Authentication successful");
    ASSERT_TRUE(Send()) << session->GetError();
    EXPECT_EQ(Transcript(), "EHLO Quillbox\r\nSTARTTLS\r\n" + kMarker + "EHLO Quillbox\r\n" + kPlain + kTransaction);
    ASSERT_EQ(tls.peers.size(), 1u);
    // The TLS side gets the host as given to Connect and the fingerprint as given to SetSecurity.
    EXPECT_EQ(tls.peers[0].host, "127.0.0.1");
    EXPECT_EQ(tls.peers[0].fingerprint, "AB:CD");
}

TEST_F(SmtpSecurityTest, StartTlsWithoutLoginSendsNoAuth)
{
    session->SetSecurity(SECURITY_STARTTLS, "");
    server.Send(kGreeting);
    Ehlo("250 STARTTLS\r\n").ReadLine().Send("220 go\r\n").ReadLine();
    // AUTH is offered here, so its absence from the transcript comes from the missing login alone.
    Ehlo("250 AUTH PLAIN\r\n");
    Accept().ReadLine();
    ASSERT_TRUE(Connect()) << session->GetError();
    ASSERT_TRUE(Send()) << session->GetError();
    EXPECT_EQ(Transcript(), "EHLO Quillbox\r\nSTARTTLS\r\n" + kMarker + "EHLO Quillbox\r\n" + kTransaction);
}

TEST_F(SmtpSecurityTest, PlainTextAfterTheStartTlsReplyIsDropped)
{
    // A reply smuggled in behind "220" before the handshake must not answer the EHLO inside.
    session->SetSecurity(SECURITY_STARTTLS, "");
    server.Send(kGreeting);
    // Both lines go out in one Send, so the second can already be in the client's buffer when the
    // handshake starts. If it were kept, the inner EHLO would be answered by 554.
    Ehlo("250 STARTTLS\r\n").ReadLine().Send("220 go\r\n554 injected\r\n").ReadLine();
    Ehlo("250 SIZE\r\n").ReadLine();
    ASSERT_TRUE(Connect()) << session->GetError();
    // The lines of a reply are joined with a space, which shows that the inner EHLO got its own
    // two-line answer.
    EXPECT_EQ(session->GetError(), "250-mail.test 250 SIZE");
}

TEST_F(SmtpSecurityTest, ImplicitTlsHandshakesBeforeTheGreeting)
{
    session->SetSecurity(SECURITY_TLS, "");
    session->SetLogin("me", "s3cret");
    // The marker is read before the greeting is sent. A client that waited for the greeting first
    // would never get it.
    server.ReadLine().Send(kGreeting);
    Ehlo("250 AUTH PLAIN\r\n").ReadLine().Send("235 ok\r\n").ReadLine();
    ASSERT_TRUE(Connect()) << session->GetError();
    EXPECT_EQ(Transcript(), kMarker + "EHLO Quillbox\r\n" + kPlain);
    EXPECT_EQ(tls.handshakes, 1);
}

TEST_F(SmtpSecurityTest, ImplicitTlsWithoutLoginStillSaysEhlo)
{
    session->SetSecurity(SECURITY_TLS, "");
    server.ReadLine().Send(kGreeting);
    Ehlo("250 SIZE\r\n").ReadLine();
    ASSERT_TRUE(Connect()) << session->GetError();
    // EHLO is sent even with no login, unlike the HELO of a session without security.
    EXPECT_EQ(Transcript(), kMarker + "EHLO Quillbox\r\n");
}

TEST_F(SmtpSecurityTest, AuthLoginWhenOnlyThatIsOffered)
{
    // The offer must be recognised with a space or an equals sign after AUTH, on a continued or a
    // last line, in either case, and with other mechanisms beside it.
    for (const char* offer : {"250 AUTH LOGIN\r\n", "250-AUTH=LOGIN\r\n250 SIZE\r\n", "250 auth login cram-md5\r\n"}) {
        SCOPED_TRACE(offer);
        Use(platform::CreateTcpConnection());
        ScriptedServer script;
        session->SetSecurity(SECURITY_TLS, "");
        session->SetLogin("me", "s3cret");
        script.ReadLine().Send(kGreeting).ReadLine().Send("250-mail.test\r\n" + std::string(offer));
        // AUTH LOGIN takes three client lines: the command, then the name and the password, each
        // sent only after a 334.
        script.ReadLine().Send("334 VXNlcm5hbWU6\r\n").ReadLine().Send("334 UGFzc3dvcmQ6\r\n");
        script.ReadLine().Send("235 2.7.0 ok\r\n").ReadLine();
        script.Start();
        ASSERT_TRUE(session->Connect("127.0.0.1", script.Port(), "Quillbox")) << session->GetError();
        // Transcript serves only the fixture's server, so the loop closes its session itself
        // before reading what arrived. The next round starts with a new one.
        session.reset();
        EXPECT_EQ(script.Received(), kMarker + "EHLO Quillbox\r\nAUTH LOGIN\r\n" + Base64Encode("me") + "\r\n" +
                                         Base64Encode("s3cret") + "\r\n");
    }
}

TEST_F(SmtpSecurityTest, AuthPlainWhenBothOrNoneAreOffered)
{
    // PLAIN wins when both are offered and is also tried when the EHLO reply names no AUTH at all.
    // It carries the login in the command itself, so one reply ends it.
    for (const char* offer : {"250 AUTH LOGIN PLAIN\r\n", "250 SIZE\r\n"}) {
        SCOPED_TRACE(offer);
        Use(platform::CreateTcpConnection());
        ScriptedServer script;
        session->SetSecurity(SECURITY_TLS, "");
        session->SetLogin("me", "s3cret");
        script.ReadLine().Send(kGreeting).ReadLine().Send("250-mail.test\r\n" + std::string(offer));
        script.ReadLine().Send("235 ok\r\n").ReadLine();
        script.Start();
        ASSERT_TRUE(session->Connect("127.0.0.1", script.Port(), "Quillbox")) << session->GetError();
        session.reset();
        EXPECT_EQ(script.Received(), kMarker + "EHLO Quillbox\r\n" + kPlain);
    }
}

TEST_F(SmtpSecurityTest, RefusalsFailWithTheServersReplyAndSendNothingMore)
{
    const struct {
        const char* name;
        unsigned security;
        std::string script;  // what follows the greeting and the first EHLO's reply
        std::string reply;
        std::string sent;
    } cases[] = {
        {"STARTTLS refused", SECURITY_STARTTLS, "502 5.5.1 Error: command not implemented\r\n",
         "502 5.5.1 Error: command not implemented", "EHLO Quillbox\r\nSTARTTLS\r\n"},
        {"AUTH refused", SECURITY_NONE, "535 5.7.8 Error: authentication failed\r\n",
         "535 5.7.8 Error: authentication failed", "EHLO Quillbox\r\n" + kPlain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Use(platform::CreateTcpConnection());
        ScriptedServer script;
        session->SetSecurity(c.security, "");
        session->SetLogin("me", "s3cret");
        // The EHLO reply does not list STARTTLS, yet the first case expects the command to be
        // sent. After the 502 the login must not follow in plain text, although AUTH PLAIN was
        // offered.
        script.Send(kGreeting).ReadLine().Send("250-mail.test\r\n250 AUTH PLAIN\r\n").ReadLine().Send(c.script).ReadLine();
        script.Start();
        EXPECT_FALSE(session->Connect("127.0.0.1", script.Port(), "Quillbox"));
        EXPECT_EQ(session->GetError(), c.reply);
        session.reset();
        EXPECT_EQ(script.Received(), c.sent);
    }
}

TEST_F(SmtpSecurityTest, AFailedHandshakeFailsConnectWithItsText)
{
    // The session already holds its factory from the fixture's constructor, so the failure text
    // has to be looked up when the handshake runs.
    tls.failure = "TLS failed: certificate expired, the server's certificate is no longer valid";
    session->SetSecurity(SECURITY_STARTTLS, "");
    session->SetLogin("me", "s3cret");
    server.Send(kGreeting);
    // Of the last two reads, the first takes the marker and the second would catch anything sent
    // after the failed handshake.
    Ehlo("250 STARTTLS\r\n").ReadLine().Send("220 go\r\n").ReadLine().ReadLine();
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session->GetError(), tls.failure);
    EXPECT_EQ(Transcript(), "EHLO Quillbox\r\nSTARTTLS\r\n" + kMarker);  // nothing in plain text after it
}

TEST_F(SmtpSecurityTest, NoCredentialsOverPlainTextToAPeerElsewhere)
{
    // The bytes still reach the local script, but the session sees a peer that is not this
    // machine. EHLO goes out and the login is held back.
    Use(std::make_unique<PeerElsewhere>(platform::CreateTcpConnection()));
    session->SetLogin("me", "s3cret");
    server.Send(kGreeting);
    Ehlo("250 AUTH PLAIN\r\n").ReadLine();
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session->GetError(),
              "The SMTP login is not sent: the connection to 127.0.0.1 is not encrypted (choose STARTTLS or SSL/TLS)");
    EXPECT_EQ(Transcript(), "EHLO Quillbox\r\n");
}

TEST_F(SmtpSecurityTest, CredentialsGoToAPeerElsewhereInsideTls)
{
    Use(std::make_unique<PeerElsewhere>(platform::CreateTcpConnection()));
    session->SetSecurity(SECURITY_STARTTLS, "");
    session->SetLogin("me", "s3cret");
    server.Send(kGreeting);
    Ehlo("250 STARTTLS\r\n").ReadLine().Send("220 go\r\n").ReadLine();
    Ehlo("250 AUTH PLAIN\r\n").ReadLine().Send("235 ok\r\n").ReadLine();
    ASSERT_TRUE(Connect()) << session->GetError();
    EXPECT_EQ(Transcript(), "EHLO Quillbox\r\nSTARTTLS\r\n" + kMarker + "EHLO Quillbox\r\n" + kPlain);
}

TEST_F(SmtpSecurityTest, PlainTextLoginToLoopbackIsAllowed)
{
    // No security is set and the connection is not wrapped, so the peer counts as local and AUTH
    // may go out unencrypted.
    session->SetLogin("me", "s3cret");
    server.Send(kGreeting);
    Ehlo("250 AUTH PLAIN\r\n").ReadLine().Send("235 ok\r\n").ReadLine();
    ASSERT_TRUE(Connect()) << session->GetError();
    EXPECT_EQ(Transcript(), "EHLO Quillbox\r\n" + kPlain);
}

TEST_F(SmtpSecurityTest, OverlongCredentialsAreRefusedWithoutShowingThem)
{
    // With the name and two NULs this makes 4004 bytes, or 5340 characters in Base64, well over
    // the limit of 4093. The error names the command without its argument, so no part of the
    // password shows.
    const std::string password(4000, 'p');
    session->SetSecurity(SECURITY_TLS, "");
    session->SetLogin("me", password);
    server.ReadLine().Send(kGreeting);
    Ehlo("250 AUTH PLAIN\r\n").ReadLine();
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session->GetError(), "sending command AUTH PLAIN is failed: longer than 4093 bytes");
    EXPECT_EQ(Transcript(), kMarker + "EHLO Quillbox\r\n");
}

TEST_F(SmtpSecurityTest, AnUnknownSecuritySettingSendsNothing)
{
    session->SetSecurity(3, "");
    // Called directly, because the fixture's Connect would start the server. The error has to come
    // from the setting, not from a reply.
    EXPECT_FALSE(session->Connect("127.0.0.1", server.Port(), "Quillbox"));
    EXPECT_EQ(session->GetError(), UnknownSecurityText(3));
    EXPECT_TRUE(tls.peers.empty());
}

}  // namespace
