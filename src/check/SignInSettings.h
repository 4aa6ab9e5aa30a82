#pragma once
// How a check's logins sign in, read from the settings: the mailbox's login and the
// forwarding SMTP server's, each with the password (as always) or with OAuth2, from the
// token command or from the program's own sign-in with a provider (a preset's endpoints
// and scopes, or the user's own).
#include <cstdint>
#include <string>

#include "oauth/Provider.h"
#include "settings/MailSettings.h"
#include "settings/SignInChoice.h"

struct SignInSetting {
    std::uint32_t way = SIGN_IN_PASSWORD;
    std::string user;
    std::string command;     // SIGN_IN_TOKEN_COMMAND
    OAuthProvider provider;  // the program's own sign-in
};

// Whether way signs in with an OAuth2 access token.
bool SignsInWithToken(std::uint32_t way);
// Whether way is the program's own sign-in with a provider.
bool SignsInWithProvider(std::uint32_t way);

// The provider of way for service, with the user's registration (and, for another
// provider, its endpoints and scopes).
OAuthProvider ProviderOf(std::uint32_t way, OAuthService service, const std::string& clientId,
                         const std::string& clientSecret, const std::string& authUrl, const std::string& tokenUrl,
                         const std::string& scopes);

SignInSetting MailboxSignIn(const MailboxSettings& box);
SignInSetting SmtpSignIn(const SharedSettings& shared);
// What a page's "Войти…" asked for.
SignInSetting SignInOf(const SignInAsked& asked);
