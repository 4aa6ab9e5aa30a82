// The program's own sign-in against a stand-in provider on loopback, the browser played
// by a test client: the authorization request (code, PKCE S256, state, the loopback
// redirect), the code redeemed with the verifier, and the answers it must not take.
#include "oauth/SignIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "base/Base64.h"
#include "base/Format.h"
#include "base/Sha256.h"
#include "fakes/PrintFailureKind.h"
#include "platform/Random.h"
#include "servers/StandInProvider.h"
#include "text/Texts.h"

namespace {

class SignInTest : public ::testing::Test {
protected:
    ~SignInTest() override
    {
        if (browser.joinable())
            browser.join();
    }

    // The services, with a browser that does what act does with the address.
    SignInServices Services(std::function<void(const std::string&)> act)
    {
        SignInServices services;
        services.listen = platform::CreateLoopbackListener;
        services.random = platform::RandomBytes;
        services.connect = platform::CreateTcpConnection;
        services.httpTimeoutMs = 5000;
        services.openBrowser = [this, act](const std::string& address) {
            opened = address;
            browser = std::thread(act, address);
        };
        return services;
    }

    // A browser whose user agrees at once.
    SignInServices Agreeing()
    {
        return Services([this](const std::string& address) { visit = VisitAsBrowser(address); });
    }

    OAuthProvider Provider()
    {
        OAuthProvider provider;
        provider.authorizeUrl = stand.AuthorizeUrl();
        provider.tokenUrl = stand.TokenUrl();
        provider.clientId = "client-1.apps.example";
        provider.scopes = "https://mail.example/ offline_access";
        provider.authorizeParameters = {{"access_type", "offline"}};
        return provider;
    }

    void JoinBrowser()
    {
        if (browser.joinable())
            browser.join();
    }

    StandInProvider stand;
    std::thread browser;
    std::string opened;
    BrowserVisit visit;
};

TEST_F(SignInTest, CodeVerifierStateAndRedirect)
{
    stand.requiredSecret = "s3cret";
    OAuthProvider provider = Provider();
    provider.clientSecret = "s3cret";
    COAuthSignIn signIn(Agreeing());
    const SignInResult result = signIn.Run(provider, 20000);
    JoinBrowser();
    ASSERT_EQ(result.kind, FailureKind::None) << result.failure;
    EXPECT_EQ(result.accessToken, "access-1");
    EXPECT_EQ(result.refreshToken, "refresh-1");
    EXPECT_EQ(result.expiresIn, 3600);

    ASSERT_EQ(stand.Authorizations().size(), 1u);
    StandInProvider::Fields asked = stand.Authorizations()[0];
    EXPECT_EQ(opened.rfind(stand.AuthorizeUrl() + "?", 0), 0u);
    EXPECT_EQ(asked["response_type"], "code");
    EXPECT_EQ(asked["client_id"], "client-1.apps.example");
    EXPECT_EQ(asked["scope"], "https://mail.example/ offline_access");
    EXPECT_EQ(asked["access_type"], "offline");
    EXPECT_EQ(asked["code_challenge_method"], "S256");
    EXPECT_EQ(asked.count("client_secret"), 0u);  // the secret never goes through the browser
    const std::string redirect = asked["redirect_uri"];
    EXPECT_EQ(redirect.rfind("http://127.0.0.1:", 0), 0u) << redirect;
    EXPECT_EQ(redirect.back(), '/');
    EXPECT_NE(redirect, "http://127.0.0.1:0/");
    EXPECT_EQ(asked["state"].size(), 43u);  // 32 random bytes

    ASSERT_EQ(stand.TokenRequests().size(), 1u);
    StandInProvider::Fields redeemed = stand.TokenRequests()[0];
    EXPECT_EQ(redeemed["grant_type"], "authorization_code");
    EXPECT_EQ(redeemed["code"], "code-1");
    EXPECT_EQ(redeemed["redirect_uri"], redirect);
    EXPECT_EQ(redeemed["client_id"], "client-1.apps.example");
    EXPECT_EQ(redeemed["client_secret"], "s3cret");
    EXPECT_EQ(redeemed["code_verifier"].size(), 43u);
    EXPECT_EQ(Base64UrlEncode(Sha256(redeemed["code_verifier"])), asked["code_challenge"]);
    EXPECT_NE(redeemed["code_verifier"], asked["state"]);

    EXPECT_EQ(visit.status, 200);
    EXPECT_NE(visit.body.find(Text(TXT_SIGN_IN_PAGE_DONE)), std::string::npos) << visit.body;
}

TEST_F(SignInTest, EachSignInHasSecretsOfItsOwn)
{
    COAuthSignIn first(Agreeing());
    ASSERT_EQ(first.Run(Provider(), 20000).kind, FailureKind::None);
    JoinBrowser();
    COAuthSignIn second(Agreeing());
    ASSERT_EQ(second.Run(Provider(), 20000).kind, FailureKind::None);
    JoinBrowser();
    const auto asked = stand.Authorizations();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].at("state"), asked[1].at("state"));
    EXPECT_NE(asked[0].at("code_challenge"), asked[1].at("code_challenge"));
}

TEST_F(SignInTest, AnAnswerWithAnotherStateIsNotTaken)
{
    // The page sends the browser back with a state of its own, as a forged link would.
    stand.answerState = "forged-state";
    std::atomic<bool> visited{false};
    COAuthSignIn signIn(Services([&](const std::string& address) {
        visit = VisitAsBrowser(address);
        visited = true;
    }));
    std::thread cancel([&] {
        while (!visited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        signIn.Cancel();
    });
    const SignInResult result = signIn.Run(Provider(), 20000);
    cancel.join();
    JoinBrowser();
    EXPECT_EQ(result.kind, FailureKind::Cancelled);
    EXPECT_EQ(result.failure, "The sign-in was cancelled");
    EXPECT_EQ(visit.status, 400);
    EXPECT_NE(visit.body.find(Text(TXT_SIGN_IN_PAGE_FOREIGN)), std::string::npos) << visit.body;
    EXPECT_TRUE(stand.TokenRequests().empty()) << "a foreign code was redeemed";
}

TEST_F(SignInTest, OtherRequestsToTheRedirectAddressAreRefusedAndTheWaitGoesOn)
{
    BrowserVisit stray, noState;
    COAuthSignIn signIn(Services([&](const std::string& address) {
        Url url;
        std::string why;
        std::map<std::string, std::string> fields;
        ParseUrl(address, url, why);
        ParseQuery(url.target.substr(url.target.find('?') + 1), fields);
        const std::string redirect = fields["redirect_uri"];
        stray = GetOnce(redirect + "favicon.ico");
        noState = GetOnce(redirect + "?code=stolen");
        visit = VisitAsBrowser(address);
    }));
    const SignInResult result = signIn.Run(Provider(), 20000);
    JoinBrowser();
    EXPECT_EQ(result.kind, FailureKind::None) << result.failure;
    EXPECT_EQ(stray.status, 404);
    EXPECT_EQ(noState.status, 400);
    ASSERT_EQ(stand.TokenRequests().size(), 1u);
    EXPECT_EQ(stand.TokenRequests()[0].at("code"), "code-1");
}

TEST_F(SignInTest, TheProvidersRefusalsEndIt)
{
    struct Case {
        const char* name;
        std::string refuseAuthorization;
        std::string requiredSecret;
        FailureKind kind;
        std::string failure;
    };
    const Case cases[] = {
        {"the user says no", "access_denied", "", FailureKind::SignInRefused,
         "The provider refused the sign-in: access_denied (The user said no)"},
        {"the client is refused", "", "a secret the program lacks", FailureKind::NoToken,
         "The provider refused: invalid_client (refused by the stand-in)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stand.refuseAuthorization = c.refuseAuthorization;
        stand.requiredSecret = c.requiredSecret;
        COAuthSignIn signIn(Agreeing());
        const SignInResult result = signIn.Run(Provider(), 20000);
        JoinBrowser();
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.accessToken, "");
        EXPECT_NE(visit.body.find(StrFormat(Text(TXT_SIGN_IN_PAGE_FAILED).c_str(), c.failure.c_str())),
                  std::string::npos)
            << visit.body;
    }
}

TEST_F(SignInTest, NoAnswerWithinItsTimeOutOrABadSetting)
{
    COAuthSignIn idle(Services([](const std::string&) {}));
    const SignInResult late = idle.Run(Provider(), 200);
    EXPECT_EQ(late.kind, FailureKind::TimedOut);
    EXPECT_EQ(late.failure, "The sign-in was not finished within 1 s");

    OAuthProvider provider = Provider();
    provider.clientId.clear();
    EXPECT_EQ(COAuthSignIn(Agreeing()).Run(provider, 200).failure, "No client id is set");
    provider = Provider();
    provider.authorizeUrl = "http://accounts.example.com/auth";  // plain text off the machine
    const SignInResult plain = COAuthSignIn(Services([](const std::string&) {})).Run(provider, 200);
    EXPECT_EQ(plain.kind, FailureKind::BadSetting);
    EXPECT_EQ(plain.failure, "The provider's address http://accounts.example.com/auth is not https://");
}

}  // namespace
