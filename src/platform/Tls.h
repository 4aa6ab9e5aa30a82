#pragma once
// The encrypted stream (TLS 1.2 or newer) over a connected byte stream, in the shape of
// Connection, so the mail sessions hold it as they hold the plain one. It wraps the plain
// stream: either before it connects (TLS from the first byte: Connect connects and then
// runs the handshake) or after a plain exchange (STLS, STARTTLS: Handshake upgrades the
// connection in place).
//
// The server's certificate is always verified, never taken on trust: its chain against
// the system's trust store and its name against the host (DNS names and IP addresses),
// or, when a fingerprint is given, exactly the certificate whose SHA-256 matches it (for
// a self-signed server; chain and name then do not count). A refusal fails the handshake
// with a text that names the cause (see TlsFailure.h); nothing falls back to plain text.
#include <functional>
#include <memory>
#include <string>

#include "platform/Connection.h"

namespace platform {

// What the handshake verifies of the server.
struct TlsPeer {
    std::string host;         // the host setting: the name or IP address the certificate must carry
    std::string fingerprint;  // SHA-256 of the certificate, hex digits (colons allowed, any case); empty: verify chain and name
};

class TlsConnection : public Connection {
public:
    // Runs the handshake over the already connected inner stream and verifies the server,
    // within timeoutMs. False on failure, with FailureText() set; the stream is then
    // unusable and only Close remains.
    virtual bool Handshake(int timeoutMs) = 0;
};

// The platform's encrypted stream over inner (OpenSSL on Linux, SChannel on Windows).
std::unique_ptr<TlsConnection> CreateTlsConnection(std::unique_ptr<Connection> inner, const TlsPeer& peer);

// The same for the program: where the platform keeps its TLS library apart (Linux: a
// module loaded on the first call), it is loaded only by a program that uses it.
std::unique_ptr<TlsConnection> CreateTlsConnectionOnDemand(std::unique_ptr<Connection> inner, const TlsPeer& peer);

using TlsFactory = std::function<std::unique_ptr<TlsConnection>(std::unique_ptr<Connection> inner, const TlsPeer& peer)>;

}  // namespace platform
