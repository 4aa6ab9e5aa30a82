// A token endpoint's answer: any bytes, split anywhere, through the HTTP client and the
// reading of the grant (a refresh, and a code redeemed).
//
// Beyond the sanitizers' own checks, it traps when the client breaks a promise: a grant
// without a bearer token a server takes, or a refused one without its failure text; a
// control character of the provider's in a failure text (it would write journal lines);
// the refresh token or the client secret in a failure text that the provider did not send.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ReplayConnection.h"
#include "mail/Sasl.h"
#include "oauth/TokenEndpoint.h"

namespace {

const std::string kRefresh = "refresh-3c9d";
const std::string kSecret = "secret-51ab";

void Check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    ReplayConnection* server = nullptr;
    CHttpClient http(
        [&]() -> std::unique_ptr<platform::Connection> {
            auto connection = std::make_unique<ReplayConnection>(input);
            server = connection.get();
            return connection;
        },
        nullptr, 1000);
    OAuthProvider provider;
    provider.tokenUrl = "http://127.0.0.1:8080/token";
    provider.clientId = "client";
    provider.clientSecret = kSecret;
    const bool refreshing = input.ConsumeBool();
    const TokenGrant grant = refreshing ? RefreshAccess(http, provider, kRefresh)
                                        : RedeemCode(http, provider, "code", "verifier", "http://127.0.0.1:1/");
    const std::string received = server ? server->received : std::string();
    if (grant.kind == FailureKind::None) {
        Check(IsBearerToken(grant.accessToken));
        Check(grant.failure.empty());
    } else {
        Check(!grant.failure.empty());
        Check(grant.accessToken.empty());
        for (const char c : grant.failure)
            Check((static_cast<unsigned char>(c) >= 0x20 || c == '\t') && c != 0x7F);
        for (const std::string& secret : {kRefresh, kSecret})
            Check(grant.failure.find(secret) == std::string::npos || received.find(secret) != std::string::npos);
    }
    return 0;
}
