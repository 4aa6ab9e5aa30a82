#pragma once
// The program's own sign-in with a provider (OAuth 2.0 for native apps, RFC 8252): the
// authorization code grant with PKCE (RFC 7636, S256), its answer taken on a loopback
// redirect.
//   1. A listener on 127.0.0.1 at a port the system picks; the redirect address is
//      "http://127.0.0.1:PORT/".
//   2. The browser opened on the provider's authorization page, with the client id, the
//      scopes, the redirect address, a random state and the challenge of a random
//      verifier (and the provider's further parameters).
//   3. The browser's requests to the redirect address awaited: one that carries the
//      state is the answer (a code, or the provider's error); one with another state
//      (or none) is answered with a page that says it was not taken, and the wait goes on,
//      so no other page can end or steer the sign-in. Other paths get 404.
//   4. The code redeemed with the verifier at the token endpoint; the browser's page then
//      says how the sign-in ended.
// The whole wait is bounded by the time-out, and Cancel ends it from another thread (the
// redemption after it is bounded by the HTTP client's time-out: hand in connections that
// a cancel aborts to end that too).
//
// Failure texts (SignInResult::failure) and their kinds:
//   "The provider's address ...: WHY"                 BadSetting
//   "No client id is set"                             BadSetting
//   "No random bytes for the sign-in"                 NoToken
//   "No loopback port to take the answer on (error N)"   Connect
//   "The sign-in was not finished within N s"         TimedOut
//   "The sign-in was cancelled"                       Cancelled
//   "The provider refused the sign-in: ERROR (DESCRIPTION)"   SignInRefused
//   "The provider's answer carries no code"           Protocol
//   TokenEndpoint.h's                                 their kinds
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "oauth/Http.h"
#include "oauth/Provider.h"
#include "oauth/TokenEndpoint.h"
#include "platform/Connection.h"
#include "platform/Listener.h"
#include "platform/Tls.h"

// How long a sign-in waits for the user in the browser.
constexpr int SIGN_IN_TIMEOUT_MS = 5 * 60 * 1000;
// How long one of the browser's requests may take to arrive whole, and its most bytes.
constexpr int SIGN_IN_REQUEST_TIMEOUT_MS = 5 * 1000;
constexpr std::size_t SIGN_IN_MAX_REQUEST = 16 * 1024;

struct SignInServices {
    platform::ListenerFactory listen;
    // count random bytes from the OS; false when there are none.
    std::function<bool(std::size_t count, std::string& bytes)> random;
    // Opens the address in the user's browser.
    std::function<void(const std::string& address)> openBrowser;
    // The token endpoint's connections.
    platform::ConnectionFactory connect;
    platform::TlsFactory secure;
    int httpTimeoutMs = HTTP_TIMEOUT_MS;
};

// A sign-in's end: its failure, or the grant (an access token, a refresh token mostly).
using SignInResult = TokenGrant;

// The secrets of one sign-in and what the authorization page is sent.
struct SignInRequest {
    std::string state;
    std::string verifier;
    std::string challenge;    // Base64url of the verifier's SHA-256
    std::string redirectUri;  // http://127.0.0.1:PORT/
    std::string address;      // the authorization page with its parameters
};

// A verifier and a state from 32 random bytes each, the challenge of the verifier, and
// the address of the authorization page for redirectUri; false when the provider's
// address is none (why says so).
bool MakeSignInRequest(const OAuthProvider& provider, const std::string& redirectUri,
                       const std::function<bool(std::size_t, std::string&)>& random, SignInRequest& request,
                       std::string& why);

class COAuthSignIn {
public:
    explicit COAuthSignIn(SignInServices services);

    // The whole sign-in; blocks until it has ended, at most timeoutMs (and the redemption).
    SignInResult Run(const OAuthProvider& provider, int timeoutMs = SIGN_IN_TIMEOUT_MS);
    // From any thread: ends the wait for the browser at once.
    void Cancel();

private:
    enum class Answered { Code, Refused, Foreign, NotFound, Broken };
    // Reads one request of the browser from connection: code, or the failure the answer
    // brings.
    Answered ReadAnswer(platform::Connection& connection, const std::string& state, std::string& code,
                        std::string& failure);
    void Reply(platform::Connection& connection, int status, const std::string& message);

    SignInServices m_services;
    std::mutex m_mutex;
    platform::LoopbackListener* m_listener = nullptr;  // while Run waits
    std::atomic<bool> m_bCancelled{false};
};
