#pragma once
// The HTTP/1.1 a sign-in speaks with a provider's token endpoint (RFC 9112): one POST of a
// form on a connection of its own (Connection: close), over TLS for https, the server's
// certificate verified as for mail. A plain http address is taken only for this machine's
// loopback. The server's bytes are untrusted: the head and the body are bounded, and the
// whole exchange takes at most the time-out.
//
// Failure texts (Post's failure) and their kinds:
//   "The address ... : WHY"                         BadSetting (no https, not an address)
//   "The provider's HOST could not be found (error N)"   Resolve
//   "No connection to the provider's HOST (error N)"     Connect, TimedOut, Cancelled
//   "TLS failed: ..."                               Tls
//   "The provider's HOST ... : WHY"                 ConnectionLost, TimedOut, Protocol,
//                                                   TooLarge (its answer cut short, late,
//                                                   not HTTP, or too large)
#include <cstddef>
#include <string>

#include "base/Deadline.h"
#include "mail/FailureKind.h"
#include "oauth/Url.h"
#include "platform/Connection.h"
#include "platform/Tls.h"

// How long a token endpoint may take, all of its exchange.
constexpr int HTTP_TIMEOUT_MS = 30 * 1000;
// The most of an answer's head and of its body that are read.
constexpr std::size_t HTTP_MAX_HEAD = 16 * 1024;
constexpr std::size_t HTTP_MAX_BODY = 256 * 1024;

struct HttpResponse {
    int status = 0;            // the status code, 200 and on
    std::string contentType;   // its media type, lower-case, without parameters
    std::string body;
};

class CHttpClient {
public:
    CHttpClient(platform::ConnectionFactory connect, platform::TlsFactory secure, int timeoutMs = HTTP_TIMEOUT_MS);

    // POSTs the form (already encoded) to url and reads the answer. False with failure
    // and kind when no whole answer came; any status counts as an answer.
    bool PostForm(const std::string& url, const std::string& form, HttpResponse& response);

    const std::string& Failure() const { return m_strFailure; }
    FailureKind Kind() const { return m_kind; }

private:
    bool Fail(FailureKind kind, std::string text);
    bool ReadResponse(platform::Connection& connection, const Url& url, const Deadline& deadline,
                      HttpResponse& response);

    platform::ConnectionFactory m_connect;
    platform::TlsFactory m_secure;
    int m_nTimeoutMs;
    std::string m_strFailure;
    FailureKind m_kind = FailureKind::None;
};
