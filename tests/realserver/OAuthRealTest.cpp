// Signing in with OAuth2 access tokens at the real servers of the oauth set: Dovecot POP3
// with its oauth2 password database (JWTs checked with a local key), and Postfix SMTP
// whose logins Dovecot checks. Both mechanisms, a long token on the continuation line, a
// stale token refused and a fresh one taken, and a sign-in refused twice.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fakes/FakeTokens.h"
#include "fakes/PrintFailureKind.h"
#include "mail/PopSession.h"
#include "mail/SmtpSession.h"
#include "realserver/RealMailboxes.h"
#include "servers/Jwt.h"
#include "servers/Maildir.h"
#include "servers/ServerVariables.h"

namespace {

using Need = AccessTokenSource::Need;

// A connection that hides one SASL mechanism from the client: the server's lines lose
// the name wherever it stands, so the client takes the other mechanism.
class WithoutMechanism final : public platform::Connection {
public:
    WithoutMechanism(std::unique_ptr<platform::Connection> inner, std::string name)
        : m_inner(std::move(inner)), m_name(" " + std::move(name))
    {
    }
    platform::ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        return m_inner->Connect(host, port, timeoutMs);
    }
    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        return m_inner->SendAll(data, length, timeoutMs);
    }
    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        long got = m_inner->Receive(buffer, room, timeoutMs);
        if (got <= 0)
            return got;
        std::string text(buffer, static_cast<std::size_t>(got));
        for (std::size_t at; (at = text.find(m_name)) != std::string::npos;)
            text.erase(at, m_name.size());
        text.copy(buffer, text.size());
        return static_cast<long>(text.size());
    }
    void Close() override { m_inner->Close(); }
    bool IsOpen() const override { return m_inner->IsOpen(); }
    int LastError() const override { return m_inner->LastError(); }
    std::string PeerAddress() const override { return m_inner->PeerAddress(); }

private:
    std::unique_ptr<platform::Connection> m_inner;
    std::string m_name;
};

class OAuthReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = WhyNoServers("OAUTH"); !missing.empty())
            GTEST_SKIP() << missing;
        host = Variable("QUILLBOX_TEST_OAUTH_HOST");
        user = Variable("QUILLBOX_TEST_OAUTH_USER");
        key = Variable("QUILLBOX_TEST_OAUTH_KEY");
    }

    std::unique_ptr<platform::Connection> Connection(const char* hidden)
    {
        auto plain = platform::CreateTcpConnection();
        return hidden ? std::make_unique<WithoutMechanism>(std::move(plain), hidden) : std::move(plain);
    }

    // A POP3 check with tokens; true when it counted the mailbox.
    bool Pop(const std::shared_ptr<FakeTokens>& tokens, CPopSession& session)
    {
        session.SetTimeout(10000);
        session.UseAccessTokens(tokens);
        return session.Connect(host, Port("QUILLBOX_TEST_OAUTH_POP3_PORT")) && session.Login(user, "");
    }

    std::string host, user, key;
};

TEST_F(OAuthReal, PopSignsInWithEitherMechanism)
{
    for (const char* hidden : {static_cast<const char*>(nullptr), "OAUTHBEARER"}) {
        SCOPED_TRACE(hidden ? "XOAUTH2" : "OAUTHBEARER");
        auto tokens = std::make_shared<FakeTokens>(std::vector<std::string>{FreshJwt(key, user)});
        CPopSession session(Connection(hidden));
        ASSERT_TRUE(Pop(tokens, session)) << session.GetError();
        EXPECT_EQ(session.Count(), static_cast<int>(MaildirFiles(Variable("QUILLBOX_TEST_OAUTH_POP3_MAILDIR")).size()));
        EXPECT_EQ(tokens->needs, std::vector<Need>{Need::Current});
    }
}

TEST_F(OAuthReal, PopTakesALongTokenOnTheContinuationLine)
{
    // Far beyond 255 bytes with the command, within what Dovecot takes on a line.
    auto tokens = std::make_shared<FakeTokens>(std::vector<std::string>{FreshJwt(key, user, 3000)});
    CPopSession session(Connection(nullptr));
    ASSERT_TRUE(Pop(tokens, session)) << session.GetError();
    EXPECT_GT(session.Count(), 0);
}

TEST_F(OAuthReal, PopRefusesAStaleTokenThenTakesAFreshOne)
{
    for (const char* hidden : {static_cast<const char*>(nullptr), "OAUTHBEARER"}) {
        SCOPED_TRACE(hidden ? "XOAUTH2" : "OAUTHBEARER");
        auto tokens = std::make_shared<FakeTokens>(std::vector<std::string>{StaleJwt(key, user), FreshJwt(key, user)});
        CPopSession session(Connection(hidden));
        ASSERT_TRUE(Pop(tokens, session)) << session.GetError();
        EXPECT_EQ(tokens->needs, (std::vector<Need>{Need::Current, Need::Fresh}));
    }
}

TEST_F(OAuthReal, PopRefusesTwiceWithTheServersReason)
{
    const std::string stale = StaleJwt(key, user);
    auto tokens = std::make_shared<FakeTokens>(std::vector<std::string>{stale});
    CPopSession session(Connection(nullptr));
    EXPECT_FALSE(Pop(tokens, session));
    EXPECT_EQ(session.GetFailureKind(), FailureKind::SignInRefused);
    EXPECT_EQ(session.GetError(),
              "-ERR [AUTH] Authentication failed. (the server's reason: {\"status\":\"invalid_token\"})");
    EXPECT_EQ(session.GetError().find(stale), std::string::npos);
}

TEST_F(OAuthReal, PopPasswordsStillWorkBesideTokens)
{
    CPopSession session(platform::CreateTcpConnection());
    session.SetTimeout(10000);
    ASSERT_TRUE(session.Connect(host, Port("QUILLBOX_TEST_OAUTH_POP3_PORT"))) << session.GetError();
    ASSERT_TRUE(session.Login(user, Variable("QUILLBOX_TEST_OAUTH_PASS"))) << session.GetError();
}

TEST_F(OAuthReal, SmtpSignsInThroughDovecotAndSendsMail)
{
    struct Case {
        const char* name;
        const char* hidden;
        std::vector<std::string> tokens;
        std::vector<Need> needs;
    };
    const Case cases[] = {
        {"OAUTHBEARER", nullptr, {FreshJwt(key, user)}, {Need::Current}},
        {"XOAUTH2", "OAUTHBEARER", {FreshJwt(key, user)}, {Need::Current}},
        {"a stale token, then a fresh one", nullptr, {StaleJwt(key, user), FreshJwt(key, user)},
         {Need::Current, Need::Fresh}},
        {"a long token on the continuation line", nullptr, {FreshJwt(key, user, 1500)}, {Need::Current}},
    };
    const std::filesystem::path maildirs =
        std::filesystem::path(Variable("QUILLBOX_TEST_OAUTH_SMTP_MAILDIR")).parent_path().parent_path();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tokens = std::make_shared<FakeTokens>(c.tokens);
        CSmtpSession session(Connection(c.hidden));
        session.SetTimeout(10000);
        session.SetLogin(user, "");
        session.SetAccessTokens(tokens);
        ASSERT_TRUE(session.Connect(host, Port("QUILLBOX_TEST_OAUTH_SMTP_PORT"), "Quillbox")) << session.GetError();
        EXPECT_EQ(tokens->needs, c.needs);
        const std::string subject = std::string("Subject: signed in with ") + c.name + "\r\n";
        const std::string text = subject + "\r\nBody.\r\n";
        const std::string to = "signed-in-" + std::to_string(++number) + "@mail.test";
        ASSERT_TRUE(session.SendMail("test@mail.test", to, text.data(), text.size())) << session.GetError();
        const std::vector<std::string> delivered = DeliveredTo(maildirs, to, 1, 0);
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(WithoutTraceHeaders(delivered[0]), LineFeeds(text) + "\n");
    }
}

TEST_F(OAuthReal, SmtpRefusesTwiceWithoutTheToken)
{
    const std::string stale = StaleJwt(key, user);
    auto tokens = std::make_shared<FakeTokens>(std::vector<std::string>{stale});
    CSmtpSession session(platform::CreateTcpConnection());
    session.SetTimeout(10000);
    session.SetLogin(user, "");
    session.SetAccessTokens(tokens);
    EXPECT_FALSE(session.Connect(host, Port("QUILLBOX_TEST_OAUTH_SMTP_PORT"), "Quillbox"));
    EXPECT_EQ(session.GetFailureKind(), FailureKind::SignInRefused);
    EXPECT_EQ(session.GetError().rfind("535 5.7.8", 0), 0u) << session.GetError();
    EXPECT_EQ(session.GetError().find(stale), std::string::npos);
}

}  // namespace
