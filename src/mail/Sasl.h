#pragma once
// The two SASL mechanisms that carry an OAuth 2.0 bearer token: OAUTHBEARER (RFC 7628)
// and XOAUTH2 (the older form that the large providers take as well). What the client
// sends in each, and what a server's error challenge says. The protocols frame the
// exchange (POP3 AUTH, SMTP AUTH, IMAP AUTHENTICATE: TokenSignIn.h); the bytes here are
// the same in all of them, before Base64.
#include <cstddef>
#include <string>

enum class OAuthMechanism { OAuthBearer, XOAuth2 };

// The longest access token a sign-in sends. Real ones are a few hundred bytes to a few
// kilobytes; this bounds what a token command or a provider may hand over.
constexpr std::size_t OAUTH_MAX_TOKEN = 8 * 1024;

// The mechanism's SASL name: "OAUTHBEARER", "XOAUTH2".
const char* MechanismName(OAuthMechanism mechanism);

// OAUTHBEARER when offered names it, XOAUTH2 otherwise. offered: the server's SASL
// mechanisms, separated by blanks, in any case (empty when it named none).
OAuthMechanism ChooseOAuthMechanism(const std::string& offered);
// Whether offered names either mechanism.
bool OffersOAuth(const std::string& offered);
// Whether offered names the mechanism name (in any case).
bool OffersMechanism(const std::string& offered, const std::string& name);

// The client's response for user with token, to a server reached as host and port:
//   OAUTHBEARER  "n,a=USER,\x01host=HOST\x01port=PORT\x01auth=Bearer TOKEN\x01\x01"
//                (',' and '=' in the user written as "=2C" and "=3D", RFC 5801)
//   XOAUTH2      "user=USER\x01auth=Bearer TOKEN\x01\x01"
// Only for a user, host and token that CanSignIn accepts.
std::string OAuthResponse(OAuthMechanism mechanism, const std::string& user, const std::string& token,
                          const std::string& host, unsigned short port);

// What answers a server's error challenge, so that it ends the exchange with its verdict:
// XOAUTH2 an empty response, OAUTHBEARER the one byte 0x01 ("AQ==" in Base64).
std::string OAuthErrorAnswer(OAuthMechanism mechanism);

// The server's reason in an error challenge (its Base64 text, a JSON object such as
// {"status":"invalid_token"}), shown as the journal may show a server's text; the text
// itself, shown so, when it is no Base64. Empty for an empty challenge.
std::string ChallengeReason(const std::string& challenge);

// A bearer token as RFC 6750 writes one: letters, digits and "-._~+/", then any "=",
// at most OAUTH_MAX_TOKEN bytes. Nothing else can go between the mechanisms' separators.
bool IsBearerToken(const std::string& token);

// Why user or host cannot go into a response (empty when both can): a control character
// would end or forge a field.
std::string WhyNoSignIn(const std::string& user, const std::string& host);
