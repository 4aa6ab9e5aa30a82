#include "oauth/Account.h"

COAuthAccount::COAuthAccount(std::string name, std::string user, std::shared_ptr<CSignInStore> store, Clock clock)
    : m_strName(std::move(name)), m_strUser(std::move(user)), m_store(std::move(store)),
      m_clock(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); })
{
}

bool COAuthAccount::Take(const TokenGrant& grant, std::string& why)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (grant.refreshToken.empty()) {
        why = "the provider gave no refresh token: the sign-in cannot be kept";
        return false;
    }
    if (!m_store->Keep(m_strName, grant.refreshToken, why))
        return false;
    m_bLoaded = true;
    m_strRefresh = grant.refreshToken;
    m_strLoadFailure.clear();
    m_strAccess = grant.accessToken;
    m_expires = m_clock() + std::chrono::seconds(grant.expiresIn);
    return true;
}

bool COAuthAccount::IsSignedIn()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    AccessToken failure;
    return RefreshToken(failure).has_value();
}

bool COAuthAccount::Forget(std::string& why)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bLoaded = true;
    m_strRefresh.clear();
    m_strLoadFailure.clear();
    m_strAccess.clear();
    return m_store->Forget(m_strName, why);
}

std::optional<std::string> COAuthAccount::RefreshToken(AccessToken& failure)
{
    if (!m_bLoaded) {
        const CSignInStore::Loaded loaded = m_store->Load(m_strName);
        m_strRefresh = loaded.refreshToken;
        m_strLoadFailure = loaded.status == CSignInStore::Loaded::Status::Unreadable ? loaded.why : std::string();
        // A store that could not be read is asked again next time: the keyring may open.
        m_bLoaded = loaded.status != CSignInStore::Loaded::Status::Unreadable;
    }
    if (!m_strRefresh.empty())
        return m_strRefresh;
    failure.kind = FailureKind::SignInNeeded;
    failure.failure = m_strLoadFailure.empty() ? "No sign-in is kept for " + m_strUser + ": sign in on the settings page"
                                               : "The kept sign-in cannot be read: " + m_strLoadFailure + "; sign in again";
    return std::nullopt;
}

AccessToken COAuthAccount::Token(AccessTokenSource::Need need, const OAuthProvider& provider, CHttpClient& http)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto now = m_clock();
    if (need == AccessTokenSource::Need::Current && !m_strAccess.empty() &&
        m_expires - now > std::chrono::seconds(ACCESS_TOKEN_MARGIN_S))
        return AccessToken{m_strAccess, FailureKind::None, {}};
    AccessToken failure;
    const std::optional<std::string> refresh = RefreshToken(failure);
    if (!refresh)
        return failure;
    const TokenGrant grant = RefreshAccess(http, provider, *refresh);
    if (grant.kind != FailureKind::None) {
        if (grant.kind == FailureKind::SignInNeeded) {
            // The provider takes it no more: it is no sign-in to keep.
            std::string why;
            m_store->Forget(m_strName, why);
            m_strRefresh.clear();
            m_strAccess.clear();
            return AccessToken{{}, grant.kind, grant.failure + "; sign in again on the settings page"};
        }
        return AccessToken{{}, grant.kind, grant.failure};
    }
    if (!grant.refreshToken.empty() && grant.refreshToken != m_strRefresh) {
        // A provider that hands out a new refresh token with each refresh may take the
        // old one no more: the new one is used from now on, and kept where it can be.
        std::string why;
        m_store->Keep(m_strName, grant.refreshToken, why);
        m_strRefresh = grant.refreshToken;
    }
    m_strAccess = grant.accessToken;
    m_expires = now + std::chrono::seconds(grant.expiresIn);
    return AccessToken{m_strAccess, FailureKind::None, {}};
}

COAuthAccounts::COAuthAccounts(std::shared_ptr<CSignInStore> store, COAuthAccount::Clock clock)
    : m_store(std::move(store)), m_clock(std::move(clock))
{
}

std::shared_ptr<COAuthAccount> COAuthAccounts::Account(const std::string& user, const OAuthProvider& provider)
{
    const std::string name = CSignInStore::AccountName(user, provider);
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<COAuthAccount>& account = m_accounts[name];
    if (!account)
        account = std::make_shared<COAuthAccount>(name, user, m_store, m_clock);
    return account;
}
