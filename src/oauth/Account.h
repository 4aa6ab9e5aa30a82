#pragma once
// One account's sign-in with its provider, shared by every check of it and by the
// settings page: its refresh token, kept protected in the store, and its access token,
// in memory only, until ACCESS_TOKEN_MARGIN_S before it expires. A refresh that the
// provider refuses as no longer good (invalid_grant) forgets the kept sign-in: the
// account then says that the user must sign in again, until they do.
//
// Failure texts of Token (AccessToken::failure) and their kinds:
//   "No sign-in is kept for USER: sign in on the settings page"          SignInNeeded
//   "The kept sign-in cannot be read: WHY; sign in again"                 SignInNeeded
//   "The provider refused: ERROR (...); sign in again on the settings page"   SignInNeeded
//   TokenEndpoint.h's others                                              their kinds
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "mail/AccessToken.h"
#include "oauth/Http.h"
#include "oauth/Provider.h"
#include "oauth/SignInStore.h"
#include "oauth/TokenEndpoint.h"

// An access token is refreshed once it has less than this left.
constexpr long long ACCESS_TOKEN_MARGIN_S = 120;

class COAuthAccount {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // user: who signs in, for the texts; clock: the steady clock unless a test's.
    COAuthAccount(std::string name, std::string user, std::shared_ptr<CSignInStore> store, Clock clock = nullptr);

    // A sign-in just made: its access token taken, its refresh token kept. False with why
    // when it gave none, or it could not be kept.
    bool Take(const TokenGrant& grant, std::string& why);
    // The access token to sign in with: the one at hand while it has time left and need
    // is Current, else a new one from the refresh token. One refresh at a time.
    AccessToken Token(AccessTokenSource::Need need, const OAuthProvider& provider, CHttpClient& http);
    // Whether a sign-in is kept (read from the store once).
    bool IsSignedIn();
    // Signs out: the tokens forgotten, in memory and in the store.
    bool Forget(std::string& why);

private:
    // The refresh token as loaded; nullopt with failure when there is none to use.
    std::optional<std::string> RefreshToken(AccessToken& failure);

    std::mutex m_mutex;
    const std::string m_strName;
    const std::string m_strUser;
    std::shared_ptr<CSignInStore> m_store;
    Clock m_clock;
    bool m_bLoaded = false;
    std::string m_strRefresh;  // empty: none kept
    std::string m_strLoadFailure;
    std::string m_strAccess;
    std::chrono::steady_clock::time_point m_expires;
};

// Every account's sign-in, one object each, made on first use.
class COAuthAccounts {
public:
    explicit COAuthAccounts(std::shared_ptr<CSignInStore> store, COAuthAccount::Clock clock = nullptr);
    std::shared_ptr<COAuthAccount> Account(const std::string& user, const OAuthProvider& provider);

private:
    std::mutex m_mutex;
    std::shared_ptr<CSignInStore> m_store;
    COAuthAccount::Clock m_clock;
    std::map<std::string, std::shared_ptr<COAuthAccount>> m_accounts;
};

// The access tokens of one sign-in to a server: its account's, refreshed through http.
class CProviderTokens final : public AccessTokenSource {
public:
    CProviderTokens(std::shared_ptr<COAuthAccount> account, OAuthProvider provider, CHttpClient http)
        : m_account(std::move(account)), m_provider(std::move(provider)), m_http(std::move(http))
    {
    }
    AccessToken Fetch(Need need) override { return m_account->Token(need, m_provider, m_http); }

private:
    std::shared_ptr<COAuthAccount> m_account;
    OAuthProvider m_provider;
    CHttpClient m_http;
};
