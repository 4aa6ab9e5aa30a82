#include "mail/Sasl.h"

#include <cctype>
#include <optional>

#include "base/Base64.h"
#include "base/Format.h"

namespace {

// The most of a challenge's reason that the journal shows.
constexpr std::size_t kMostReason = 512;

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool HasControl(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A saslname (RFC 5801): ',' and '=' written as =2C and =3D.
std::string SaslName(const std::string& user)
{
    std::string name;
    for (const char c : user) {
        if (c == ',')
            name += "=2C";
        else if (c == '=')
            name += "=3D";
        else
            name += c;
    }
    return name;
}

}  // namespace

const char* MechanismName(OAuthMechanism mechanism)
{
    return mechanism == OAuthMechanism::OAuthBearer ? "OAUTHBEARER" : "XOAUTH2";
}

bool OffersMechanism(const std::string& offered, const std::string& name)
{
    std::string list = " " + Upper(offered) + " ";
    for (char& c : list)
        if (c == '\t')
            c = ' ';
    return list.find(" " + Upper(name) + " ") != std::string::npos;
}

bool OffersOAuth(const std::string& offered)
{
    return OffersMechanism(offered, "OAUTHBEARER") || OffersMechanism(offered, "XOAUTH2");
}

OAuthMechanism ChooseOAuthMechanism(const std::string& offered)
{
    return OffersMechanism(offered, "OAUTHBEARER") ? OAuthMechanism::OAuthBearer : OAuthMechanism::XOAuth2;
}

std::string OAuthResponse(OAuthMechanism mechanism, const std::string& user, const std::string& token,
                          const std::string& host, unsigned short port)
{
    const std::string auth = "auth=Bearer " + token + "\x01\x01";
    if (mechanism == OAuthMechanism::XOAuth2)
        return "user=" + user + "\x01" + auth;
    return "n,a=" + SaslName(user) + ",\x01host=" + host + "\x01port=" + std::to_string(port) + "\x01" + auth;
}

std::string OAuthErrorAnswer(OAuthMechanism mechanism)
{
    return mechanism == OAuthMechanism::OAuthBearer ? std::string("\x01") : std::string();
}

std::string ChallengeReason(const std::string& challenge)
{
    const std::optional<std::string> decoded = Base64Decode(challenge);
    std::string shown = ShownServerText(decoded ? *decoded : challenge);
    if (shown.size() > kMostReason)
        shown = shown.substr(0, kMostReason) + "...";
    return shown;
}

bool IsBearerToken(const std::string& token)
{
    if (token.empty() || token.size() > OAUTH_MAX_TOKEN)
        return false;
    std::size_t i = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        const bool alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!(alphanumeric || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/'))
            break;
    }
    if (i == 0)
        return false;
    for (; i < token.size(); ++i)
        if (token[i] != '=')
            return false;
    return true;
}

std::string WhyNoSignIn(const std::string& user, const std::string& host)
{
    if (user.empty())
        return "no user name is set";
    if (HasControl(user))
        return "the user name holds a control character";
    if (HasControl(host))
        return "the server's name holds a control character";
    return {};
}
