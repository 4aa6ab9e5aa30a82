// Signing in with OAuth2 access tokens at the real servers of the oauth set: Dovecot POP3
// with its oauth2 password database (JWTs checked with a local key), and Postfix SMTP
// whose logins Dovecot checks. Both mechanisms, a long token on the continuation line, a
// stale token refused and a fresh one taken, and a sign-in refused twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "check/MailboxCheck.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeTokens.h"
#include "fakes/PrintFailureKind.h"
#include "fakes/TempDir.h"
#include "fakes/TestPrograms.h"
#include "mail/PopSession.h"
#include "mail/SmtpSession.h"
#include "oauth/Account.h"
#include "oauth/SignIn.h"
#include "platform/Random.h"
#include "servers/StandInProvider.h"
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
    // The name is kept with a space before it, so that erasing it takes the separator too: "PLAIN
    // OAUTHBEARER XOAUTH2" becomes "PLAIN XOAUTH2".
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
        // What the client sends goes out untouched; only what it reads is changed.
        return m_inner->SendAll(data, length, timeoutMs);
    }
    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        long got = m_inner->Receive(buffer, room, timeoutMs);
        // Nothing was read, so the result goes back as it is, for the caller to tell an end or a
        // failure by it.
        if (got <= 0)
            return got;
        // The buffer has no terminating zero, so the string is built from exactly the bytes
        // received.
        std::string text(buffer, static_cast<std::size_t>(got));
        // Each round removes one occurrence and shortens the text, so the loop ends once the name
        // is gone.
        for (std::size_t at; (at = text.find(m_name)) != std::string::npos;)
            text.erase(at, m_name.size());
        // The text can only have become shorter, so it fits in the buffer. The caller must go by
        // the returned length, since old bytes remain behind it.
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

// Holds the host, user and signing key of the oauth set, and opens sessions with one mechanism
// hidden or with none.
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

    // With nullptr the client sees all the server offers; with a name the connection is wrapped,
    // and the wrapper takes ownership of the plain one.
    std::unique_ptr<platform::Connection> Connection(const char* hidden)
    {
        auto plain = platform::CreateTcpConnection();
        return hidden ? std::make_unique<WithoutMechanism>(std::move(plain), hidden) : std::move(plain);
    }

    // A POP3 check with tokens; true when it counted the mailbox.
    bool Pop(const std::shared_ptr<FakeTokens>& tokens, CPopSession& session)
    {
        // The token source is set before Connect and Login, and the password given to Login is
        // empty, so only a token can sign the user in.
        session.SetTimeout(10000);
        session.UseAccessTokens(tokens);
        // Login is not tried when Connect fails, so GetError still tells about the connection.
        return session.Connect(host, Port("QUILLBOX_TEST_OAUTH_POP3_PORT")) && session.Login(user, "");
    }

    std::string host, user, key;
};

TEST_F(OAuthReal, PopSignsInWithEitherMechanism)
{
    // The cast gives both entries the type const char*; a bare nullptr beside a string would leave
    // the loop's list without a single type.
    for (const char* hidden : {static_cast<const char*>(nullptr), "OAUTHBEARER"}) {
        // The trace names the mechanism that is used, not the hidden one: hiding OAUTHBEARER
        // leaves XOAUTH2.
        SCOPED_TRACE(hidden ? "XOAUTH2" : "OAUTHBEARER");
        auto tokens = std::make_shared<FakeTokens>(std::vector<std::string>{FreshJwt(key, user)});
        CPopSession session(Connection(hidden));
        ASSERT_TRUE(Pop(tokens, session)) << session.GetError();
        EXPECT_EQ(session.Count(), static_cast<int>(MaildirFiles(Variable("QUILLBOX_TEST_OAUTH_POP3_MAILDIR")).size()));
        // One request in all: a token that was accepted must not lead to a second one.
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
        // The tokens stand in the order they are to be tried, the stale one first.
        auto tokens = std::make_shared<FakeTokens>(std::vector<std::string>{StaleJwt(key, user), FreshJwt(key, user)});
        CPopSession session(Connection(hidden));
        ASSERT_TRUE(Pop(tokens, session)) << session.GetError();
        // The second request asks for Need::Fresh, which tells the source that the token it gave
        // before was no good.
        EXPECT_EQ(tokens->needs, (std::vector<Need>{Need::Current, Need::Fresh}));
    }
}

TEST_F(OAuthReal, PopRefusesTwiceWithTheServersReason)
{
    const std::string stale = StaleJwt(key, user);
    // There is no good token to fall back on, so the second attempt is refused as well.
    auto tokens = std::make_shared<FakeTokens>(std::vector<std::string>{stale});
    CPopSession session(Connection(nullptr));
    EXPECT_FALSE(Pop(tokens, session));
    EXPECT_EQ(session.GetFailureKind(), FailureKind::SignInRefused);
    // The server's final reply comes first, then the reason it gave in its challenge, already
    // decoded.
    EXPECT_EQ(session.GetError(),
              "-ERR [AUTH] Authentication failed. (the server's reason: {\"status\":\"invalid_token\"})");
    // The error text is shown and logged, so it must not carry the token.
    EXPECT_EQ(session.GetError().find(stale), std::string::npos);
}

TEST_F(OAuthReal, PopPasswordsStillWorkBesideTokens)
{
    // No token source is set on this session, so Login uses the password it is given.
    CPopSession session(platform::CreateTcpConnection());
    session.SetTimeout(10000);
    ASSERT_TRUE(session.Connect(host, Port("QUILLBOX_TEST_OAUTH_POP3_PORT"))) << session.GetError();
    ASSERT_TRUE(session.Login(user, Variable("QUILLBOX_TEST_OAUTH_PASS"))) << session.GetError();
}

TEST_F(OAuthReal, SmtpSignsInThroughDovecotAndSendsMail)
{
    // One way of signing in: the mechanism to hide, the tokens to offer, and the requests the
    // session should make for them. The name serves both as trace and in the mail's subject.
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
    // parent_path twice goes two levels up, so /a/b/c gives /a. DeliveredTo then picks out the
    // files by recipient.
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
        // Checked before any mail is sent, since Connect already includes the sign-in.
        EXPECT_EQ(tokens->needs, c.needs);
        const std::string subject = std::string("Subject: signed in with ") + c.name + "\r\n";
        const std::string text = subject + "\r\nBody.\r\n";
        // Each case has its own recipient, signed-in-1 to signed-in-4, so one case's mail is not
        // taken for another's.
        const std::string to = "signed-in-" + std::to_string(++number) + "@mail.test";
        ASSERT_TRUE(session.SendMail("test@mail.test", to, text.data(), text.size())) << session.GetError();
        const std::vector<std::string> delivered = DeliveredTo(maildirs, to, 1, 0);
        // Has to stop the test here, as delivered[0] is read next.
        ASSERT_EQ(delivered.size(), 1u);
        // The session ends the data with a line break, a dot and a line break even when the text
        // already ends in one, so an empty line is added at the end.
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
    // rfind from position 0 gives 0 only when the error begins with this code; the rest of the
    // server's text is left open.
    EXPECT_EQ(session.GetError().rfind("535 5.7.8", 0), 0u) << session.GetError();
    EXPECT_EQ(session.GetError().find(stale), std::string::npos);
}

}  // namespace

// ---- whole checks, as the program makes them ----

namespace {

// Runs whole checks through CMailboxCheck, with a journal on disk, real TCP connections and state
// files kept in memory by FakeFiles.
class OAuthCheckReal : public OAuthReal {
protected:
    void SetUp() override
    {
        OAuthReal::SetUp();
        // The skip in OAuthReal::SetUp returns only from that function, so it has to be asked
        // about here before the settings are used.
        if (IsSkipped())
            return;
        platform::FileError error;
        ASSERT_TRUE(journal->Open(journalPath, platform::JournalMode::Fresh, error));
        settings.m_strServer = host;
        settings.m_nPortPOP = Port("QUILLBOX_TEST_OAUTH_POP3_PORT");
        settings.m_strUser = user;
        settings.m_strServerSmtp = host;
        settings.m_nPortSmtp = Port("QUILLBOX_TEST_OAUTH_SMTP_PORT");
        settings.m_strUserSmtp = user;
        services.files = &files;
        services.runProgram = platform::CreateProgramRun;
    }

    // Every call makes a new check with an empty MailboxState, so it knows nothing of the one
    // before. Settings, services and journal are shared between calls.
    CheckResult Check() { return CMailboxCheck(settings, MailboxState{}, journal, services).Run(nullptr); }
    std::string Journal()
    {
        // Closes the journal before reading it, so call this only after the last Check of a test.
        journal->Close();
        return ReadFileBytes(journalPath);
    }

    TempDir dir;
    // Members are initialised in the order they are declared: dir has to stand before this path,
    // and clock before the journal that takes it.
    std::string journalPath = dir.File("quillbox.log");
    FakeClock clock;
    std::shared_ptr<CJournal> journal = std::make_shared<CJournal>(clock, platform::SystemFiles());
    FakeFiles files;
    MailSettings settings;
    // The second entry, the maker of TLS connections, stays empty: these checks use plain TCP.
    CheckServices services{platform::CreateTcpConnection, {}};
};

TEST_F(OAuthCheckReal, ATokenCommandsStaleTokenIsRefusedAndItsFreshOneTaken)
{
    // The command prints a stale token at its first run, a fresh one at every run after.
    const std::string stale = StaleJwt(key, user);
    const std::string fresh = FreshJwt(key, user);
    settings.m_nSignInPOP = SIGN_IN_TOKEN_COMMAND;
    // The program and the file path are quoted because they may hold spaces. The tokens need no
    // quotes, as a JWT has only letters, digits, "-", "_" and dots.
    settings.m_strTokenCommandPOP = "\"" + TestProgramPath("quillbox_token_helper") + "\" counter \"" +
                                    dir.File("ran") + "\" " + stale + " " + fresh;
    const CheckResult result = Check();
    // The state was empty and the mailbox is not, so a check that got in reports a change.
    EXPECT_EQ(result.outcome, CheckOutcome::Changed) << result.failure;
    EXPECT_EQ(result.failureKind, FailureKind::None);
    const std::string text = Journal();
    EXPECT_EQ(text.find(stale), std::string::npos);
    EXPECT_EQ(text.find(fresh), std::string::npos);
}

TEST_F(OAuthCheckReal, ACommandThatFailsIsTheErrorStatesNotAWrongPassword)
{
    settings.m_nSignInPOP = SIGN_IN_TOKEN_COMMAND;
    settings.m_strTokenCommandPOP =
        "\"" + TestProgramPath("quillbox_token_helper") + "\" fail 3 \"no account named test\" --secret=hunter2";
    const CheckResult result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::NotLoggedIn);
    // The server never refused anything here: there was no token to offer, and the failure kind
    // has to say so.
    EXPECT_EQ(result.failureKind, FailureKind::NoToken);
    const std::string text = Journal();
    EXPECT_NE(text.find("Unable login to POP-server as test"), std::string::npos) << text;
    // Both the exit code and the command's own message reach the journal, so a user can see why it
    // failed.
    EXPECT_NE(text.find("failed with exit code 3: no account named test"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
}

TEST_F(OAuthCheckReal, TheProgramsOwnSignInChecksAndForwards)
{
    // A stand-in provider whose access tokens the servers take.
    StandInProvider stand;
    // Signed with the key the servers check against, so a token from this provider is accepted by
    // the real Dovecot.
    stand.makeAccessToken = [this] { return FreshJwt(key, user); };
    auto secrets = std::make_unique<FakeSecretProtector>();
    // The store writes through the fixture's files, which lets the end of the test look at the
    // bytes that were kept.
    services.signIns = std::make_shared<COAuthAccounts>(std::make_shared<CSignInStore>(files, std::move(secrets)));
    for (auto* way : {&settings.m_nSignInPOP, &settings.m_nSignInSmtp})
        *way = SIGN_IN_PROVIDER;
    settings.m_strAuthUrlPOP = settings.m_strAuthUrlSmtp = stand.AuthorizeUrl();
    settings.m_strTokenUrlPOP = settings.m_strTokenUrlSmtp = stand.TokenUrl();
    settings.m_strClientIdPOP = settings.m_strClientIdSmtp = "client-1";
    settings.m_bForward = 1;
    settings.m_strForwardAddress = "oauth-forwarded@mail.test";

    // Before any sign-in: the user is to sign in.
    CheckResult result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::NotLoggedIn);
    // Asking the user to sign in is a failure of its own kind, apart from a refusal by the server.
    EXPECT_EQ(result.failureKind, FailureKind::SignInNeeded);

    // The sign-in, as the settings page makes it: the browser played, the tokens kept.
    const SignInSetting setting = MailboxSignIn(settings);
    SignInServices signInServices;
    signInServices.listen = platform::CreateLoopbackListener;
    signInServices.random = platform::RandomBytes;
    signInServices.connect = platform::CreateTcpConnection;
    std::thread browser;
    signInServices.openBrowser = [&browser](const std::string& address) {
        // The visit runs on its own thread so that this callback can return and Run can go on to
        // wait for the browser's answer. The address is copied, since the reference may not
        // outlive the call.
        browser = std::thread([address] { VisitAsBrowser(address); });
    };
    const SignInResult signedIn = COAuthSignIn(signInServices).Run(setting.provider, 20000);
    // Joined before the assertion, which may return from the test: destroying a thread that was
    // not joined ends the program.
    browser.join();
    ASSERT_EQ(signedIn.kind, FailureKind::None) << signedIn.failure;
    std::string why;
    // The SMTP login is the same account with the same access: one sign-in serves both.
    ASSERT_TRUE(services.signIns->Account(setting.user, setting.provider)->Take(signedIn, why)) << why;

    // The same services are used again, so this check finds the account that has just taken the
    // tokens.
    result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::Changed) << result.failure;
    EXPECT_FALSE(result.forwardFailed);
    const std::filesystem::path maildirs =
        std::filesystem::path(Variable("QUILLBOX_TEST_OAUTH_SMTP_MAILDIR")).parent_path().parent_path();
    // Every message the check counted must have been forwarded, so the number of files is compared
    // with result.count.
    EXPECT_EQ(DeliveredTo(maildirs, settings.m_strForwardAddress, static_cast<std::size_t>(result.count), 0).size(),
              static_cast<std::size_t>(result.count));

    // Neither the journal nor the kept sign-in holds a token in the clear.
    const std::string text = Journal();
    // Looks for each access token the provider gave out, whichever of them the checks used.
    for (const std::string& token : stand.AccessTokensGiven())
        EXPECT_EQ(text.find(token), std::string::npos);
    EXPECT_EQ(text.find("refresh-1"), std::string::npos);
    for (const auto& [name, bytes] : files.stateFiles)
        if (name.rfind("signin-", 0) == 0) {
            EXPECT_EQ(bytes.find("refresh-1"), std::string::npos) << name;
            // The marker shows that the bytes went through the protector; the missing token alone
            // would not prove it.
            EXPECT_NE(bytes.find(FakeSecretProtector::kMarker), std::string::npos) << name;
        }
}

}  // namespace
