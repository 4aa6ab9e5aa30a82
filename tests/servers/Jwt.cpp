/*
 * Builds a token as three Base64url parts joined by dots: the header, the claims and an
 * HMAC-SHA256 over the first two with their dot. FreshJwt and StaleJwt go through MakeJwt with a
 * time taken from the clock.
 */
#include "servers/Jwt.h"

#include <chrono>

#include "base/Base64.h"
#include "base/Sha256.h"

namespace {

long long Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string MakeJwt(const std::string& keyBase64, const std::string& user, long long expires, std::size_t padding)
{
    const std::string header = R"({"alg":"HS256","typ":"JWT"})";
    // user goes in unescaped, so it must hold no quote or backslash.
    std::string claims = R"({"sub":")" + user + R"(","exp":)" + std::to_string(expires);
    if (padding > 0)
        claims += R"(,"pad":")" + std::string(padding, 'p') + "\"";
    claims += "}";
    const std::string signedPart = Base64UrlEncode(header) + "." + Base64UrlEncode(claims);
    return signedPart + "." + Base64UrlEncode(HmacSha256(Base64Decode(keyBase64).value_or(""), signedPart));
}

std::string FreshJwt(const std::string& keyBase64, const std::string& user, std::size_t padding)
{
    return MakeJwt(keyBase64, user, Now() + 3600, padding);
}

std::string StaleJwt(const std::string& keyBase64, const std::string& user) { return MakeJwt(keyBase64, user, Now() - 3600); }
