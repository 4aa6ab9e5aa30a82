#include "oauth/Provider.h"

OAuthProvider GoogleProvider(const std::string& clientId, const std::string& clientSecret)
{
    OAuthProvider provider;
    provider.authorizeUrl = "https://accounts.google.com/o/oauth2/v2/auth";
    provider.tokenUrl = "https://oauth2.googleapis.com/token";
    provider.clientId = clientId;
    provider.clientSecret = clientSecret;
    provider.scopes = "https://mail.google.com/";
    provider.authorizeParameters = {{"access_type", "offline"}, {"prompt", "consent"}};
    return provider;
}

OAuthProvider MicrosoftProvider(const std::string& clientId, OAuthService service)
{
    OAuthProvider provider;
    provider.authorizeUrl = "https://login.microsoftonline.com/common/oauth2/v2.0/authorize";
    provider.tokenUrl = "https://login.microsoftonline.com/common/oauth2/v2.0/token";
    provider.clientId = clientId;
    const char* scope = service == OAuthService::Pop3   ? "https://outlook.office.com/POP.AccessAsUser.All"
                        : service == OAuthService::Imap ? "https://outlook.office.com/IMAP.AccessAsUser.All"
                                                        : "https://outlook.office.com/SMTP.Send";
    provider.scopes = std::string(scope) + " offline_access";
    return provider;
}
