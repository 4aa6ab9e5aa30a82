/*
 * Asks a provider's token endpoint for tokens and turns its answer into a TokenGrant. RedeemCode
 * and RefreshAccess differ in the fields they send and in one flag; both leave the work to Post,
 * which adds the client's fields, sends the form and sorts the answer. A status other than 200 is
 * read as a refusal, and a 200 answer has to pass the checks on its tokens before the grant is
 * returned.
 */
#include "oauth/TokenEndpoint.h"

#include <map>
#include <utility>
#include <vector>

#include "base/Format.h"
#include "mail/Sasl.h"
#include "oauth/Json.h"

namespace {

// The most of a provider's error description the journal shows.
constexpr std::size_t kMostDescription = 300;

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Starts from a fresh grant, so a failure found halfway through an answer hands on none of the
// tokens already read from it.
TokenGrant Failed(FailureKind kind, std::string failure)
{
    TokenGrant grant;
    grant.kind = kind;
    grant.failure = std::move(failure);
    return grant;
}

// Posts fields (with the client's) and reads the grant; refreshing says what a refused
// grant means.
TokenGrant Post(CHttpClient& http, const OAuthProvider& provider, Fields fields, bool refreshing)
{
    fields.emplace_back("client_id", provider.clientId);
    // Without a secret the field is left out altogether, not sent empty.
    if (!provider.clientSecret.empty())
        fields.emplace_back("client_secret", provider.clientSecret);
    HttpResponse response;
    if (!http.PostForm(provider.tokenUrl, FormEncode(fields), response))
        return Failed(http.Kind(), http.Failure());

    std::map<std::string, JsonValue> members;
    std::string why;
    // The body is read before the status is looked at, since a refusal carries its reason as JSON
    // too.
    const bool json = ReadJsonObject(response.body, members, why);
    // A member that is missing or not a string reads as empty, so the checks below treat both
    // alike.
    auto text = [&](const char* name) {
        const auto found = members.find(name);
        return found != members.end() && found->second.kind == JsonValue::Kind::String ? found->second.text
                                                                                       : std::string();
    };
    if (response.status != 200) {
        const std::string error = text("error");
        if (!json || error.empty())
            return Failed(FailureKind::NoToken,
                          StrFormat("The provider answered HTTP %d without a reason it gives", response.status));
        std::string description = ShownServerText(text("error_description"));
        if (description.size() > kMostDescription)
            description = description.substr(0, kMostDescription) + "...";
        // invalid_grant asks for a new sign-in just when refreshing, where it is the kept token
        // that was refused. For a code it means that this one attempt failed.
        TokenGrant grant = Failed(refreshing && error == "invalid_grant" ? FailureKind::SignInNeeded : FailureKind::NoToken,
                                  "The provider refused: " + ShownServerText(error) +
                                      (description.empty() ? std::string() : " (" + description + ")"));
        grant.error = error;
        return grant;
    }
    const std::string unlike = "The provider's answer is not what a token endpoint says: ";
    if (!json)
        return Failed(FailureKind::Protocol, unlike + why);
    TokenGrant grant;
    grant.accessToken = text("access_token");
    if (!IsBearerToken(grant.accessToken))
        return Failed(FailureKind::Protocol, unlike + "it holds no access token a server takes");
    // "Bearer" and "bearer" both pass; a missing token_type reads as empty and is refused.
    if (Lower(text("token_type")) != "bearer")
        return Failed(FailureKind::Protocol, unlike + "its token is no bearer token");
    grant.refreshToken = text("refresh_token");
    // A refresh token only goes back to the provider, form-encoded: any printable text will do.
    for (const char c : grant.refreshToken)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return Failed(FailureKind::Protocol, unlike + "its refresh token holds blanks or control characters");
    const auto expires = members.find("expires_in");
    if (expires != members.end()) {
        // A number, or (as some providers send it) the number as a string.
        bool digits = !expires->second.text.empty() && expires->second.text.size() < 12;
        for (const char c : expires->second.text)
            digits = digits && c >= '0' && c <= '9';
        // At most 11 digits get here, so the number fits a long long and stoll cannot throw.
        // "7200" gives 7200, while "-1", "1.5" or an empty text leaves the default of 3600.
        if (digits)
            grant.expiresIn = std::stoll(expires->second.text);
    }
    return grant;
}

}  // namespace

// redirectUri and verifier must belong to the authorization request that brought the code: the
// provider compares the address and checks the verifier against the challenge sent then.
TokenGrant RedeemCode(CHttpClient& http, const OAuthProvider& provider, const std::string& code,
                      const std::string& verifier, const std::string& redirectUri)
{
    return Post(http, provider,
                {{"grant_type", "authorization_code"},
                 {"code", code},
                 {"redirect_uri", redirectUri},
                 {"code_verifier", verifier}},
                false);
}

TokenGrant RefreshAccess(CHttpClient& http, const OAuthProvider& provider, const std::string& refreshToken)
{
    return Post(http, provider, {{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}}, true);
}
