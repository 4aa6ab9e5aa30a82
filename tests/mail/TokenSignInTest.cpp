// Signing in with an access token, POP3 AUTH and SMTP AUTH, byte for byte against
// scripted servers: the mechanism chosen by what the server offers, the initial
// response within each protocol's line limit and on the continuation line beyond it,
// error challenges answered as each mechanism asks, one retry with a fresh token, and a
// server that accepts the sign-in but refuses the next command.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Base64.h"
#include "fakes/FakeTls.h"
#include "fakes/FakeTokens.h"
#include "fakes/PeerElsewhere.h"
#include "fakes/PrintFailureKind.h"
#include "mail/PopSession.h"
#include "mail/Sasl.h"
#include "mail/SmtpSession.h"
#include "servers/ScriptedServer.h"

namespace {

using Need = AccessTokenSource::Need;

// Both fixtures hand these two to FakeTokens in this order, and the tests expect the first for
// Need::Current and the second for Need::Fresh. They differ so that a transcript shows which token
// each try carried.
const std::string kToken = "ya29.first-token";
const std::string kFresh = "ya29.fresh-token";
// {"status":"401","schemes":"bearer","scope":"mail"}, as Dovecot sends it for XOAUTH2
const std::string kXOAuth2Challenge = "eyJzdGF0dXMiOiI0MDEiLCJzY2hlbWVzIjoiYmVhcmVyIiwic2NvcGUiOiJtYWlsIn0=";
// {"status":"invalid_token"}, for OAUTHBEARER
const std::string kBearerChallenge = "eyJzdGF0dXMiOiJpbnZhbGlkX3Rva2VuIn0=";

// Builds the XOAUTH2 response the tests expect: two fields, each ended by a 0x01 byte, then one
// more 0x01 to end the list, all in Base64.
std::string XOAuth2(const std::string& user, const std::string& token)
{
    // The literal is split after \x01 because a hex escape takes every hex digit that follows it:
    // written in one piece, the "a" of "auth" would become part of the escape.
    return Base64Encode("user=" + user + "\x01" "auth=Bearer " + token + "\x01\x01");
}

std::string Bearer(const std::string& user, const std::string& token, unsigned short port)
{
    // Only the last \x01 needs its literal split: the "h" of "host" and the "p" of "port" are no
    // hex digits and end the escape by themselves, but the "a" of "auth" would be swallowed.
    return Base64Encode("n,a=" + user + ",\x01host=127.0.0.1\x01port=" + std::to_string(port) + "\x01" "auth=Bearer " +
                        token + "\x01\x01");
}

// ---- POP3 ----

class PopTokenTest : public ::testing::Test {
protected:
    // The member initialisers have run before this body, so Use already finds tls and tokens set
    // up, although they are declared further down.
    PopTokenTest() { Use(platform::CreateTcpConnection()); }

    // Replaces the session with a new, unconnected one over the given connection. The session is
    // told of the token source here, so a test that assigns a new tokens must call Use afterwards,
    // and settings such as SetSecurity must follow Use or they are lost with the old session.
    void Use(std::unique_ptr<platform::Connection> connection)
    {
        session = std::make_unique<CPopSession>(std::move(connection), tls.Factory());
        session->SetTimeout(2000);
        session->UseAccessTokens(tokens);
    }

    // Runs the whole sign-in, so the server's script has to be laid out before this call. Login
    // also sends the STAT that fills Count(), which is why a successful script needs a reply after
    // the one to AUTH. The password is a dummy: with a token source set, the expected transcripts
    // hold no USER or PASS.
    bool Check()
    {
        server->Start();
        return session->Connect("127.0.0.1", server->Port()) && session->Login("me@mail.test", "unused");
    }

    // The greeting, and CAPA answered with these SASL mechanisms.
    ScriptedServer& Capa(const std::string& mechanisms)
    {
        // The ReadLine takes the CAPA command. The capability list is a multi-line reply, ended by
        // the line of one dot. The chain returns the server, so a test goes on with what happens
        // at AUTH.
        return server->Send("+OK ready\r\n").ReadLine().Send("+OK\r\nUSER\r\nSASL " + mechanisms + "\r\nUIDL\r\n.\r\n");
    }

    // Destroys the session first, which closes the connection and ends the conversation, then
    // returns what the server read. The session is null afterwards, so checks of GetError,
    // GetFailureKind or Count must come before this call.
    std::string Transcript()
    {
        session.reset();
        return server->Received();
    }

    FakeTls tls;
    std::unique_ptr<ScriptedServer> server = std::make_unique<ScriptedServer>();
    std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>(std::vector<std::string>{kToken, kFresh});
    // Declared last and so destroyed first: the session is gone before the tokens, the server and
    // the TLS fake that it was set up with.
    std::unique_ptr<CPopSession> session;
};

// Both OAuth mechanisms are offered and OAUTHBEARER is taken. The single Need::Current shows that
// an accepted token leads to no second request to the source.
TEST_F(PopTokenTest, OAuthBearerWithItsInitialResponseThenStat)
{
    Capa("PLAIN OAUTHBEARER XOAUTH2").ReadLine().Send("+OK Logged in.\r\n").ReadLine().Send("+OK 3 512\r\n");
    ASSERT_TRUE(Check()) << session->GetError();
    EXPECT_EQ(session->Count(), 3);
    EXPECT_FALSE(session->PasswordWentInPlain());
    EXPECT_EQ(Transcript(), "CAPA\r\nAUTH OAUTHBEARER " + Bearer("me@mail.test", kToken, server->Port()) +
                                "\r\nSTAT\r\n");
    EXPECT_EQ(tokens->needs, std::vector<Need>{Need::Current});
}

// A refused CAPA leaves the session without a mechanism list, and it then tries XOAUTH2 unasked.
// That differs from a list that names no OAuth mechanism, where nothing is tried.
TEST_F(PopTokenTest, XOAuth2WhenOAuthBearerIsNotOfferedOrCapaIsRefused)
{
    for (const bool capaRefused : {false, true}) {
        SCOPED_TRACE(capaRefused ? "CAPA refused" : "XOAUTH2 offered");
        // Each pass needs its own server, token source and session, since a script and a
        // connection serve one conversation. Use comes last because it gives the new tokens to the
        // new session.
        server = std::make_unique<ScriptedServer>();
        tokens = std::make_shared<FakeTokens>(std::vector<std::string>{kToken});
        Use(platform::CreateTcpConnection());
        server->Send("+OK ready\r\n").ReadLine();
        server->Send(capaRefused ? "-ERR no CAPA here\r\n" : "+OK\r\nSASL PLAIN XOAUTH2\r\n.\r\n");
        server->ReadLine().Send("+OK\r\n").ReadLine().Send("+OK 0 0\r\n");
        ASSERT_TRUE(Check()) << session->GetError();
        EXPECT_EQ(Transcript(), "CAPA\r\nAUTH XOAUTH2 " + XOAuth2("me@mail.test", kToken) + "\r\nSTAT\r\n");
    }
}

TEST_F(PopTokenTest, AResponseBeyond255BytesGoesOnTheContinuationLine)
{
    // "AUTH XOAUTH2 " and CR LF are 15 bytes: 240 of Base64 still go with the command.
    struct Case {
        std::size_t base64;
        bool initial;
    };
    // 240 + 15 is 255, exactly the limit. Unpadded or not, Base64 grows in steps of four, so 244
    // is the next possible length, and 244 + 15 = 259 is over. The tokens come out at 240 / 4 * 3
    // - 32 = 148 and 151 bytes, which fill whole groups of three and need no padding.
    for (const Case c : {Case{240, true}, Case{244, false}}) {
        SCOPED_TRACE(c.base64);
        // user=me@mail.test 0x01 auth=Bearer TOKEN 0x01 0x01: 32 bytes and the token.
        const std::string token(c.base64 / 4 * 3 - 32, 't');
        const std::string response = XOAuth2("me@mail.test", token);
        // Guards the arithmetic above: if the user name or the response format changes, the case
        // would no longer sit on the boundary, and this stops the test instead of letting it pass
        // for the wrong reason.
        ASSERT_EQ(response.size(), c.base64);
        server = std::make_unique<ScriptedServer>();
        tokens = std::make_shared<FakeTokens>(std::vector<std::string>{token});
        Use(platform::CreateTcpConnection());
        Capa("XOAUTH2");
        // Beyond the limit the command goes out with the mechanism alone, the server answers with
        // an empty challenge, and the response follows on a line of its own. The script therefore
        // has one more exchange.
        if (c.initial)
            server->ReadLine().Send("+OK\r\n");
        else
            server->ReadLine().Send("+ \r\n").ReadLine().Send("+OK\r\n");
        server->ReadLine().Send("+OK 1 10\r\n");
        ASSERT_TRUE(Check()) << session->GetError();
        EXPECT_EQ(Transcript(), c.initial ? "CAPA\r\nAUTH XOAUTH2 " + response + "\r\nSTAT\r\n"
                                          : "CAPA\r\nAUTH XOAUTH2\r\n" + response + "\r\nSTAT\r\n");
    }
}

TEST_F(PopTokenTest, AnErrorChallengeIsAnsweredThenAFreshTokenIsTriedOnce)
{
    Capa("XOAUTH2").ReadLine().Send("+ " + kXOAuth2Challenge + "\r\n").ReadLine();
    server->Send("-ERR [AUTH] Authentication failed.\r\n").ReadLine().Send("+OK Logged in.\r\n");
    server->ReadLine().Send("+OK 2 99\r\n");
    ASSERT_TRUE(Check()) << session->GetError();
    // The empty line between the two AUTH commands is XOAUTH2's answer to the error challenge.
    // Only after it does the server send its -ERR, and the second try uses the same connection
    // without asking for CAPA again.
    EXPECT_EQ(Transcript(), "CAPA\r\nAUTH XOAUTH2 " + XOAuth2("me@mail.test", kToken) + "\r\n\r\nAUTH XOAUTH2 " +
                                XOAuth2("me@mail.test", kFresh) + "\r\nSTAT\r\n");
    EXPECT_EQ(tokens->needs, (std::vector<Need>{Need::Current, Need::Fresh}));
}

// Each refusal takes two steps, a challenge that the client must answer and then the -ERR. The
// final ReadLine of the script leaves room for a third try to show up in the transcript. The exact
// error text pins that the decoded challenge is added and that no token appears in it.
TEST_F(PopTokenTest, TwoRefusalsFailWithTheServersReasonAndNoToken)
{
    Capa("OAUTHBEARER").ReadLine().Send("+ " + kBearerChallenge + "\r\n").ReadLine();
    server->Send("-ERR [AUTH] Authentication failed.\r\n").ReadLine().Send("+ " + kBearerChallenge + "\r\n");
    server->ReadLine().Send("-ERR [AUTH] Authentication failed.\r\n").ReadLine();
    EXPECT_FALSE(Check());
    EXPECT_EQ(session->GetFailureKind(), FailureKind::SignInRefused);
    EXPECT_EQ(session->GetError(),
              "-ERR [AUTH] Authentication failed. (the server's reason: {\"status\":\"invalid_token\"})");
    EXPECT_EQ(session->Count(), 0);
    const std::string wire = Transcript();
    // OAUTHBEARER's answer to an error challenge is 0x01.
    EXPECT_EQ(wire, "CAPA\r\nAUTH OAUTHBEARER " + Bearer("me@mail.test", kToken, server->Port()) +
                        "\r\nAQ==\r\nAUTH OAUTHBEARER " + Bearer("me@mail.test", kFresh, server->Port()) + "\r\nAQ==\r\n");
}

// The refusal comes as a plain -ERR, with no challenge. Whatever the closed connection does to a
// second try, the first refusal must remain the reported failure, so the kind stays SignInRefused
// and only the start of the text is compared.
TEST_F(PopTokenTest, AServerThatClosesAfterRefusingGetsNoSecondTry)
{
    Capa("XOAUTH2").ReadLine().Send("-ERR [AUTH] Authentication failed.\r\n").Close();
    EXPECT_FALSE(Check());
    EXPECT_EQ(session->GetFailureKind(), FailureKind::SignInRefused);
    // The close may be seen with the refusal, or only when the second try meets it.
    EXPECT_EQ(session->GetError().rfind("-ERR [AUTH] Authentication failed.", 0), 0u) << session->GetError();
}

// The +OK settles the sign-in, so a refused STAT is reported as Refused and not as SignInRefused.
// It also must not cost a fresh token: the source is asked once.
TEST_F(PopTokenTest, AcceptedThenTheNextCommandRefused)
{
    Capa("XOAUTH2").ReadLine().Send("+OK Logged in.\r\n").ReadLine().Send("-ERR [SYS/TEMP] mailbox locked\r\n");
    EXPECT_FALSE(Check());
    EXPECT_EQ(session->GetFailureKind(), FailureKind::Refused);
    EXPECT_EQ(session->GetError(), "-ERR [SYS/TEMP] mailbox locked");
    EXPECT_EQ(tokens->needs, std::vector<Need>{Need::Current});
}

TEST_F(PopTokenTest, NoTokenNoAuth)
{
    struct Case {
        const char* name;
        AccessToken answer;
        FailureKind kind;
        const char* text;
    };
    // Each answer lists the token, the source's failure kind and its text. In the first two the
    // session passes on the source's kind and text. In the last the source reports no failure, and
    // the session itself turns the token down because of its line break.
    const Case cases[] = {
        {"the source failed", {"", FailureKind::NoToken, "The token command failed: exit code 2"}, FailureKind::NoToken,
         "The token command failed: exit code 2"},
        {"sign in again", {"", FailureKind::SignInNeeded, "Sign in again"}, FailureKind::SignInNeeded, "Sign in again"},
        {"a token that would forge a command", {"tok\r\nDELE 1", FailureKind::None, ""}, FailureKind::NoToken,
         "The access token is not one a server takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server = std::make_unique<ScriptedServer>();
        tokens = std::make_shared<FakeTokens>();
        tokens->Add(c.answer);
        Use(platform::CreateTcpConnection());
        Capa("XOAUTH2").ReadLine();
        EXPECT_FALSE(Check());
        EXPECT_EQ(session->GetFailureKind(), c.kind);
        // rfind with position 0 can match only at the very start, so this is a prefix check and
        // the message may go on after the expected text.
        EXPECT_EQ(session->GetError().rfind(c.text, 0), 0u) << session->GetError();
        EXPECT_EQ(Transcript(), "CAPA\r\n");
    }
}

// The sign-in is refused as soon as the greeting is read: not even CAPA goes out, and the token
// source is never asked. The ReadLine in the script is there to catch a command that should not
// come.
TEST_F(PopTokenTest, NoSignInOverPlainTextToAnotherMachine)
{
    Use(std::make_unique<PeerElsewhere>(platform::CreateTcpConnection()));
    server->Send("+OK ready\r\n").ReadLine();
    EXPECT_FALSE(Check());
    EXPECT_EQ(session->GetFailureKind(), FailureKind::Insecure);
    EXPECT_EQ(session->GetError(),
              "The sign-in is not sent: the connection to 127.0.0.1 is not encrypted (choose STARTTLS or SSL/TLS)");
    EXPECT_TRUE(tokens->needs.empty());
    EXPECT_EQ(Transcript(), "");
}

TEST_F(PopTokenTest, InsideStlsTheSignInGoesToAnotherMachineToo)
{
    Use(std::make_unique<PeerElsewhere>(platform::CreateTcpConnection()));
    session->SetSecurity(SECURITY_STARTTLS, "");
    // The handshake takes one ReadLine of its own, between the reply to STLS and the CAPA command.
    // CAPA is sent only after the handshake, so the mechanism list comes from inside the encrypted
    // part.
    server->Send("+OK ready\r\n").ReadLine().Send("+OK go\r\n").ReadLine();  // STLS, the handshake
    server->ReadLine().Send("+OK\r\nSASL XOAUTH2\r\n.\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK 0 0\r\n");
    ASSERT_TRUE(Check()) << session->GetError();
    EXPECT_EQ(Transcript(), "STLS\r\n" + std::string(FakeTls::kHandshakeMarker) + "CAPA\r\nAUTH XOAUTH2 " +
                                XOAuth2("me@mail.test", kToken) + "\r\nSTAT\r\n");
}

// Here CAPA succeeds and its list rules OAuth out, so the session stops before asking for a token.
// The error repeats the server's list to show what was offered.
TEST_F(PopTokenTest, AServerWithoutOAuthGetsNoToken)
{
    Capa("PLAIN LOGIN").ReadLine();
    EXPECT_FALSE(Check());
    EXPECT_EQ(session->GetFailureKind(), FailureKind::SignInRefused);
    EXPECT_EQ(session->GetError(), "The server offers no OAuth2 sign-in (its SASL mechanisms: PLAIN LOGIN)");
    EXPECT_TRUE(tokens->needs.empty());
}

// ---- SMTP ----

class SmtpTokenTest : public ::testing::Test {
protected:
    SmtpTokenTest() { Use(platform::CreateTcpConnection()); }

    // As in the POP3 fixture, a new token source must be in place before this call. The user name
    // for the response comes from SetLogin; the password stays empty because the token takes its
    // place.
    void Use(std::unique_ptr<platform::Connection> connection)
    {
        session = std::make_unique<CSmtpSession>(std::move(connection), tls.Factory());
        session->SetTimeout(2000);
        session->SetLogin("me@mail.test", "");
        session->SetAccessTokens(tokens);
    }

    // The SMTP session signs in within Connect, so the script must already hold the replies to
    // AUTH, and a refused sign-in shows as a failed Connect.
    bool Connect()
    {
        server->Start();
        return session->Connect("127.0.0.1", server->Port(), "Quillbox");
    }

    ScriptedServer& Ehlo(const std::string& auth)
    {
        return server->Send("220 mail.test ESMTP\r\n").ReadLine().Send("250-mail.test\r\n250 AUTH " + auth + "\r\n");
    }

    std::string Transcript()
    {
        session.reset();
        return server->Received();
    }

    FakeTls tls;
    std::unique_ptr<ScriptedServer> server = std::make_unique<ScriptedServer>();
    std::shared_ptr<FakeTokens> tokens = std::make_shared<FakeTokens>(std::vector<std::string>{kToken, kFresh});
    std::unique_ptr<CSmtpSession> session;
};

TEST_F(SmtpTokenTest, OAuthBearerWithItsInitialResponse)
{
    Ehlo("PLAIN LOGIN OAUTHBEARER XOAUTH2").ReadLine().Send("235 2.7.0 Authentication successful\r\n");
    ASSERT_TRUE(Connect()) << session->GetError();
    EXPECT_EQ(Transcript(),
              "EHLO Quillbox\r\nAUTH OAUTHBEARER " + Bearer("me@mail.test", kToken, server->Port()) + "\r\n");
}

// 496 + 15 is 511, the longest that fits, since the next Base64 length, 500, makes 515. The tokens
// are 496 / 4 * 3 - 32 = 340 and 343 bytes.
TEST_F(SmtpTokenTest, AResponseBeyond512BytesGoesOnTheContinuationLine)
{
    // "AUTH XOAUTH2 " and CR LF are 15 bytes: 496 of Base64 still go with the command.
    for (const std::size_t base64 : {std::size_t{496}, std::size_t{500}}) {
        SCOPED_TRACE(base64);
        const std::string token(base64 / 4 * 3 - 32, 't');
        const std::string response = XOAuth2("me@mail.test", token);
        ASSERT_EQ(response.size(), base64);
        server = std::make_unique<ScriptedServer>();
        tokens = std::make_shared<FakeTokens>(std::vector<std::string>{token});
        Use(platform::CreateTcpConnection());
        Ehlo("XOAUTH2");
        const bool initial = base64 == 496;
        if (initial)
            server->ReadLine().Send("235 2.7.0 ok\r\n");
        else
            server->ReadLine().Send("334 \r\n").ReadLine().Send("235 2.7.0 ok\r\n");
        ASSERT_TRUE(Connect()) << session->GetError();
        EXPECT_EQ(Transcript(), initial ? "EHLO Quillbox\r\nAUTH XOAUTH2 " + response + "\r\n"
                                        : "EHLO Quillbox\r\nAUTH XOAUTH2\r\n" + response + "\r\n");
    }
}

// The same exchange as in POP3 with SMTP's codes: 334 carries the challenge, an empty line answers
// it and 535 refuses. The second AUTH follows directly, without another EHLO.
TEST_F(SmtpTokenTest, AnErrorChallengeIsAnsweredThenAFreshTokenIsTriedOnce)
{
    Ehlo("XOAUTH2").ReadLine().Send("334 " + kXOAuth2Challenge + "\r\n").ReadLine();
    server->Send("535 5.7.8 Error: authentication failed: (reason unavailable)\r\n").ReadLine();
    server->Send("235 2.7.0 Authentication successful\r\n");
    ASSERT_TRUE(Connect()) << session->GetError();
    EXPECT_EQ(Transcript(), "EHLO Quillbox\r\nAUTH XOAUTH2 " + XOAuth2("me@mail.test", kToken) +
                                "\r\n\r\nAUTH XOAUTH2 " + XOAuth2("me@mail.test", kFresh) + "\r\n");
    EXPECT_EQ(tokens->needs, (std::vector<Need>{Need::Current, Need::Fresh}));
}

TEST_F(SmtpTokenTest, TwoRefusalsFailWithTheServersReason)
{
    // The two refusals differ on purpose: the first has a challenge, the second does not. The
    // reason decoded in the first try must not be attached to the second one's text.
    Ehlo("OAUTHBEARER").ReadLine().Send("334 " + kBearerChallenge + "\r\n").ReadLine();
    server->Send("535 5.7.8 Authentication failed.\r\n").ReadLine().Send("535 5.7.8 Authentication failed.\r\n");
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session->GetFailureKind(), FailureKind::SignInRefused);
    // The second refusal came without a challenge: its text alone.
    EXPECT_EQ(session->GetError(), "535 5.7.8 Authentication failed.");
    const std::string wire = Transcript();
    EXPECT_EQ(wire.find(kToken), std::string::npos);  // the tokens went in Base64 only
    EXPECT_NE(wire.find("\r\nAQ==\r\n"), std::string::npos);
}

// The 235 has settled the sign-in, so Connect succeeds and the refused sender is reported by
// SendMail as Refused, not as SignInRefused. The 4 is the length of "hi" with its CR LF.
TEST_F(SmtpTokenTest, AcceptedThenMailFromRefused)
{
    Ehlo("XOAUTH2").ReadLine().Send("235 2.7.0 ok\r\n").ReadLine().Send("550 5.7.1 Sender not allowed\r\n");
    ASSERT_TRUE(Connect()) << session->GetError();
    EXPECT_FALSE(session->SendMail("me@mail.test", "to@mail.test", "hi\r\n", 4));
    EXPECT_EQ(session->GetFailureKind(), FailureKind::Refused);
    EXPECT_EQ(session->GetError(), "550 5.7.1 Sender not allowed");
}

TEST_F(SmtpTokenTest, AnAuthLineWithoutOAuthGetsNoToken)
{
    Ehlo("PLAIN LOGIN");
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session->GetFailureKind(), FailureKind::SignInRefused);
    EXPECT_EQ(session->GetError(), "The server offers no OAuth2 sign-in (its AUTH mechanisms: PLAIN LOGIN)");
    EXPECT_EQ(Transcript(), "EHLO Quillbox\r\n");
}

// Unlike the POP3 session, this one sends its EHLO first and refuses only when the sign-in is due.
// The token source is still never asked.
TEST_F(SmtpTokenTest, NoSignInOverPlainTextToAnotherMachine)
{
    Use(std::make_unique<PeerElsewhere>(platform::CreateTcpConnection()));
    Ehlo("XOAUTH2");
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session->GetFailureKind(), FailureKind::Insecure);
    EXPECT_TRUE(tokens->needs.empty());
    EXPECT_EQ(Transcript(), "EHLO Quillbox\r\n");
}

// ---- the password's failures that ask for OAuth2 ----

TEST(SmtpPasswordTest, AServerThatTakesNoPasswordSaysSoByItsKind)
{
    struct Case {
        const char* name;
        std::string auth;
        std::string refusal;  // the reply to AUTH PLAIN; empty: nothing is sent
        FailureKind kind;
    };
    // The last two cases both answer 535, so the code alone cannot decide the kind. They differ in
    // the rest of the reply and in whether XOAUTH2 is offered.
    const Case cases[] = {
        {"OAuth2 only on the AUTH line", "XOAUTH2 OAUTHBEARER", "", FailureKind::OAuthRequired},
        {"basic authentication not supported",
         "PLAIN LOGIN XOAUTH2", "550 5.7.30 Basic authentication is not supported for Client Submission",
         FailureKind::OAuthRequired},
        {"basic authentication disabled", "LOGIN PLAIN XOAUTH2",
         "535 5.7.139 Authentication unsuccessful, basic authentication is disabled", FailureKind::OAuthRequired},
        {"a wrong password", "PLAIN LOGIN", "535 5.7.8 Error: authentication failed", FailureKind::LoginRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        server.Send("220 mail.test\r\n").ReadLine().Send("250-mail.test\r\n250 AUTH " + c.auth + "\r\n");
        // When no password may be sent, the script ends with the reply to EHLO, as no AUTH command
        // is expected.
        if (!c.refusal.empty())
            server.ReadLine().Send(c.refusal + "\r\n");
        server.Start();
        // No token source is set here, so the session tries the password login. It is declared
        // after the server and is therefore destroyed before it at the end of each pass.
        CSmtpSession session(platform::CreateTcpConnection());
        session.SetTimeout(2000);
        session.SetLogin("me", "s3cret");
        EXPECT_FALSE(session.Connect("127.0.0.1", server.Port(), "Quillbox"));
        EXPECT_EQ(session.GetFailureKind(), c.kind);
        if (c.refusal.empty()) {
            EXPECT_EQ(session.GetError(), "The SMTP login is not sent: the server takes no password, only an OAuth2 "
                                          "sign-in (its AUTH mechanisms: XOAUTH2 OAUTHBEARER)");
            EXPECT_EQ(server.Received(), "EHLO Quillbox\r\n");
        } else {
            EXPECT_EQ(session.GetError(), c.refusal);
        }
    }
}

}  // namespace
