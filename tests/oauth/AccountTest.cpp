// An account's sign-in over time, against the stand-in provider: its refresh token kept
// protected in the store (never in the clear), its access token used until shortly before
// it expires and refreshed then or when a server refused it, a rotated refresh token kept,
// and a refresh token the provider takes no more forgotten, with a clear word to sign in again.
#include "oauth/Account.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "fakes/FakeFiles.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/PrintFailureKind.h"
#include "servers/StandInProvider.h"

namespace {

using Need = AccessTokenSource::Need;

class AccountTest : public ::testing::Test {
protected:
    AccountTest()
    {
        provider.authorizeUrl = stand.AuthorizeUrl();
        provider.tokenUrl = stand.TokenUrl();
        provider.clientId = "client-1";
    }

    std::shared_ptr<CSignInStore> Store(bool protection = true)
    {
        auto secrets = std::make_unique<FakeSecretProtector>();
        secrets->available = protection;
        return std::make_shared<CSignInStore>(files, std::move(secrets));
    }

    std::shared_ptr<COAuthAccount> Account(std::shared_ptr<CSignInStore> store)
    {
        return std::make_shared<COAuthAccount>(CSignInStore::AccountName("me@mail.test", provider), "me@mail.test",
                                               std::move(store), [this] { return now; });
    }

    // A sign-in as the stand-in grants one: a code redeemed.
    TokenGrant SignedIn()
    {
        TokenGrant grant;
        grant.accessToken = "access-0";
        grant.refreshToken = "refresh-0";
        grant.expiresIn = 3600;
        return grant;
    }

    AccessToken Token(COAuthAccount& account, Need need = Need::Current)
    {
        CHttpClient http(platform::CreateTcpConnection, nullptr, 5000);
        return account.Token(need, provider, http);
    }

    // What the store file holds.
    std::string Kept() { return files.stateFiles[CSignInStore::FileName(CSignInStore::AccountName("me@mail.test", provider))]; }

    StandInProvider stand;
    OAuthProvider provider;
    FakeFiles files;
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
};

TEST_F(AccountTest, TheRefreshTokenIsKeptProtected)
{
    auto account = Account(Store());
    std::string why;
    ASSERT_TRUE(account->Take(SignedIn(), why)) << why;
    const std::string kept = Kept();
    EXPECT_EQ(kept.find("refresh-0"), std::string::npos) << kept;
    EXPECT_NE(kept.find(FakeSecretProtector::kMarker), std::string::npos) << kept;
    EXPECT_NE(kept.find("me@mail.test at " + stand.TokenUrl() + " for client-1 with "), std::string::npos) << kept;
    EXPECT_TRUE(account->IsSignedIn());

    // The program's next run reads it back.
    auto again = Account(Store());
    EXPECT_TRUE(again->IsSignedIn());
    stand.RevokeAll();
}

TEST_F(AccountTest, WithoutProtectionNothingIsKept)
{
    auto account = Account(Store(false));
    std::string why;
    EXPECT_FALSE(account->Take(SignedIn(), why));
    EXPECT_EQ(why, "no protection is at hand to keep the sign-in with");
    EXPECT_TRUE(files.stateFiles.empty());
}

TEST_F(AccountTest, ARefreshTokenTheProviderTakesNoMoreIsForgotten)
{
    // A sign-in whose refresh token the stand-in never gave out.
    auto account = Account(Store());
    std::string why;
    ASSERT_TRUE(account->Take(SignedIn(), why));

    EXPECT_EQ(Token(*account).token, "access-0");
    EXPECT_TRUE(stand.TokenRequests().empty());

    // With less than the margin left, the next sign-in refreshes, and is refused.
    now += std::chrono::seconds(3600 - ACCESS_TOKEN_MARGIN_S + 1);
    const AccessToken refused = Token(*account);
    EXPECT_EQ(refused.kind, FailureKind::SignInNeeded);
    EXPECT_EQ(refused.failure,
              "The provider refused: invalid_grant (refused by the stand-in); sign in again on the settings page");
    EXPECT_EQ(stand.TokenRequests().back().at("grant_type"), "refresh_token");
    EXPECT_EQ(stand.TokenRequests().back().at("refresh_token"), "refresh-0");
    // ... and the dead sign-in is forgotten, here and in the store.
    EXPECT_EQ(Kept(), "");
    EXPECT_FALSE(account->IsSignedIn());
    const AccessToken none = Token(*account);
    EXPECT_EQ(none.kind, FailureKind::SignInNeeded);
    EXPECT_EQ(none.failure, "No sign-in is kept for me@mail.test: sign in on the settings page");
}

// A sign-in the stand-in made itself, through the browser.
class SignedInAccountTest : public AccountTest {
protected:
    void SetUp() override
    {
        CHttpClient http(platform::CreateTcpConnection, nullptr, 5000);
        // The stand-in's authorization page hands out code-1 for this request.
        BrowserVisit visit = GetOnce(stand.AuthorizeUrl() + "?" +
                                     FormEncode({{"client_id", "client-1"},
                                                 {"redirect_uri", "http://127.0.0.1:9/"},
                                                 {"state", "s"},
                                                 {"code_challenge", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"},
                                                 {"code_challenge_method", "S256"}}));
        ASSERT_EQ(visit.status, 302);
        TokenGrant grant = RedeemCode(http, provider, "code-1", "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk",
                                      "http://127.0.0.1:9/");
        ASSERT_EQ(grant.kind, FailureKind::None) << grant.failure;
        std::string why;
        account = Account(Store());
        ASSERT_TRUE(account->Take(grant, why)) << why;
    }

    std::shared_ptr<COAuthAccount> account;
};

TEST_F(SignedInAccountTest, RefreshedNearItsEndAndWhenAServerRefusedIt)
{
    EXPECT_EQ(Token(*account).token, "access-1");
    EXPECT_EQ(stand.TokenRequests().size(), 1u);

    // A server refused it: a fresh one, though it has time left.
    EXPECT_EQ(Token(*account, Need::Fresh).token, "access-2");
    EXPECT_EQ(stand.TokenRequests().back().at("refresh_token"), "refresh-1");
    EXPECT_EQ(Token(*account).token, "access-2");

    now += std::chrono::seconds(3600 - ACCESS_TOKEN_MARGIN_S + 1);
    EXPECT_EQ(Token(*account).token, "access-3");
    EXPECT_EQ(stand.TokenRequests().size(), 3u);
}

TEST_F(SignedInAccountTest, ARotatedRefreshTokenIsKept)
{
    stand.rotateRefreshTokens = true;
    const AccessToken fresh = Token(*account, Need::Fresh);
    EXPECT_EQ(fresh.token, "access-2") << fresh.failure;
    // The next run of the program refreshes with the new one.
    auto again = Account(Store());
    const AccessToken next = Token(*again);
    EXPECT_EQ(next.token, "access-3") << next.failure;
    ASSERT_FALSE(stand.TokenRequests().empty());
    EXPECT_EQ(stand.TokenRequests().back().at("refresh_token"), "refresh-2");
    EXPECT_EQ(Kept().find("refresh-"), std::string::npos);
}

}  // namespace
