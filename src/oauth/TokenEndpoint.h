#pragma once
// What a provider's token endpoint grants (RFC 6749, with PKCE of RFC 7636): an
// authorization code redeemed for tokens, or a refresh token for a new access token.
// Requests go as forms through CHttpClient; answers are JSON. No failure text holds a
// token, a code or the client secret.
//
// Failure texts (TokenGrant::failure) and their kinds:
//   CHttpClient's                                        its kinds
//   "The provider refused: ERROR (DESCRIPTION)"          SignInNeeded for a refresh token
//                                                        it no longer takes
//                                                        (invalid_grant), NoToken otherwise
//   "The provider answered HTTP STATUS without a reason it gives"   NoToken
//   "The provider's answer is not what a token endpoint says: WHY"   Protocol
#include <string>

#include "mail/FailureKind.h"
#include "oauth/Http.h"
#include "oauth/Provider.h"

// How long an access token lives when the provider does not say.
constexpr long long TOKEN_DEFAULT_LIFETIME_S = 3600;

struct TokenGrant {
    FailureKind kind = FailureKind::None;
    std::string failure;
    std::string accessToken;
    std::string refreshToken;  // empty when the provider gave none (a refresh keeps the old one)
    long long expiresIn = TOKEN_DEFAULT_LIFETIME_S;  // seconds
    std::string error;         // the provider's error code, as it sent it ("invalid_grant")
};

// grant_type=authorization_code with the code, the PKCE verifier and the redirect
// address the code was sent to.
TokenGrant RedeemCode(CHttpClient& http, const OAuthProvider& provider, const std::string& code,
                      const std::string& verifier, const std::string& redirectUri);
// grant_type=refresh_token.
TokenGrant RefreshAccess(CHttpClient& http, const OAuthProvider& provider, const std::string& refreshToken);
