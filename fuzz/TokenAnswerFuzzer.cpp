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

// The client's connection, which it closes and destroys when done: the server's stays,
// so what it sent can be looked at after.
class Borrowed final : public platform::Connection {
public:
    explicit Borrowed(ReplayConnection& server) : m_server(server) {}
    platform::ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        return m_server.Connect(host, port, timeoutMs);
    }
    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        return m_server.SendAll(data, length, timeoutMs);
    }
    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        return m_server.Receive(buffer, room, timeoutMs);
    }
    void Close() override { m_server.Close(); }
    bool IsOpen() const override { return m_server.IsOpen(); }
    int LastError() const override { return m_server.LastError(); }
    platform::FailureCause LastFailureCause() const override { return m_server.LastFailureCause(); }

private:
    ReplayConnection& m_server;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    ReplayConnection server(input);
    CHttpClient http([&server] { return std::make_unique<Borrowed>(server); }, nullptr, 1000);
    OAuthProvider provider;
    provider.tokenUrl = "http://127.0.0.1:8080/token";
    provider.clientId = "client";
    provider.clientSecret = kSecret;
    const bool refreshing = input.ConsumeBool();
    const TokenGrant grant = refreshing ? RefreshAccess(http, provider, kRefresh)
                                        : RedeemCode(http, provider, "code", "verifier", "http://127.0.0.1:1/");
    const std::string& received = server.received;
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
