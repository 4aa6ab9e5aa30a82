/*
 * Gathers what a login needs into one SignInSetting, from the mailbox's settings, the shared SMTP
 * settings or a page's request. Each of the three builders copies the way and the user, then has
 * ProviderOf turn the registration fields into a provider.
 */
#include "check/SignInSettings.h"

// Both range tests rest on the numeric order of the SIGN_IN_ constants; a new way must be placed
// with that in mind.
bool SignsInWithToken(std::uint32_t way) { return way >= SIGN_IN_TOKEN_COMMAND && way <= SIGN_IN_PROVIDER; }

bool SignsInWithProvider(std::uint32_t way) { return way >= SIGN_IN_GOOGLE && way <= SIGN_IN_PROVIDER; }

OAuthProvider ProviderOf(std::uint32_t way, OAuthService service, const std::string& clientId,
                         const std::string& clientSecret, const std::string& authUrl, const std::string& tokenUrl,
                         const std::string& scopes)
{
    if (way == SIGN_IN_GOOGLE)
        return GoogleProvider(clientId, clientSecret);
    // This preset depends on the service but takes no secret; the one above is the reverse.
    if (way == SIGN_IN_MICROSOFT)
        return MicrosoftProvider(clientId, service);
    // Every other way ends here, the password too, so callers that want a provider only for
    // provider ways test first.
    OAuthProvider provider;
    provider.authorizeUrl = authUrl;
    provider.tokenUrl = tokenUrl;
    provider.clientId = clientId;
    provider.clientSecret = clientSecret;
    provider.scopes = scopes;
    return provider;
}

SignInSetting MailboxSignIn(const MailboxSettings& box)
{
    SignInSetting setting;
    setting.way = box.m_nSignInPOP;
    setting.user = box.m_strUser;
    setting.command = box.m_strTokenCommandPOP;
    // For a password or a token command the provider stays as default-constructed.
    if (SignsInWithProvider(setting.way))
        setting.provider = ProviderOf(setting.way, OAuthService::Pop3, box.m_strClientIdPOP, box.m_strClientSecretPOP,
                                      box.m_strAuthUrlPOP, box.m_strTokenUrlPOP, box.m_strScopesPOP);
    return setting;
}

SignInSetting SmtpSignIn(const SharedSettings& shared)
{
    SignInSetting setting;
    setting.way = shared.m_nSignInSmtp;
    setting.user = shared.m_strUserSmtp;
    setting.command = shared.m_strTokenCommandSmtp;
    if (SignsInWithProvider(setting.way))
        setting.provider = ProviderOf(setting.way, OAuthService::Smtp, shared.m_strClientIdSmtp,
                                      shared.m_strClientSecretSmtp, shared.m_strAuthUrlSmtp, shared.m_strTokenUrlSmtp,
                                      shared.m_strScopesSmtp);
    return setting;
}

SignInSetting SignInOf(const SignInAsked& asked)
{
    SignInSetting setting;
    setting.way = asked.way;
    setting.user = asked.user;
    // No test of the way here, and command stays empty.
    setting.provider = ProviderOf(asked.way, asked.smtp ? OAuthService::Smtp : OAuthService::Pop3, asked.clientId,
                                  asked.clientSecret, asked.authUrl, asked.tokenUrl, asked.scopes);
    return setting;
}
