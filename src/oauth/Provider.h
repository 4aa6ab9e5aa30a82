#pragma once
// An OAuth 2.0 provider as a sign-in uses it: where the user is sent to sign in (the
// authorization endpoint), where codes and refresh tokens are turned into access tokens
// (the token endpoint), the program's registration there (client id, and a client secret
// where the provider gives an installed program one), and what access is asked for.
// The presets know the endpoints and scopes of Google and Microsoft 365; the client id is
// always the user's own: the program ships none.
#include <string>
#include <utility>
#include <vector>

struct OAuthProvider {
    std::string authorizeUrl;
    std::string tokenUrl;
    std::string clientId;
    std::string clientSecret;  // empty where the provider wants none
    std::string scopes;        // separated by spaces
    // Further parameters of the authorization request (what makes Google hand out a
    // refresh token), as name and value.
    std::vector<std::pair<std::string, std::string>> authorizeParameters;
};

// What a mailbox signs in to, for the access a preset asks for.
enum class OAuthService { Pop3, Imap, Smtp };

// Google: accounts.google.com; the scope of mail (IMAP, POP3 and SMTP alike), and a
// refresh token asked for (access_type=offline, prompt=consent).
OAuthProvider GoogleProvider(const std::string& clientId, const std::string& clientSecret);
// Microsoft 365: login.microsoftonline.com, for work, school and personal accounts; the
// scope of the service and offline_access (a refresh token).
OAuthProvider MicrosoftProvider(const std::string& clientId, OAuthService service);
