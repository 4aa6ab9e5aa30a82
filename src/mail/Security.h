#pragma once
// How the mail sessions secure their connection: the values of "securityPOP" and
// "securitySmtp", the wrapping of a plain connection in TLS, and what counts as a
// loopback peer (the one place where SMTP credentials may go over plain text).
#include <memory>
#include <string>

#include "base/Loopback.h"
#include "platform/Connection.h"
#include "platform/Tls.h"

constexpr unsigned SECURITY_NONE = 0;      // plain text, as always
constexpr unsigned SECURITY_STARTTLS = 1;  // plain greeting, then STLS or STARTTLS and TLS inside
constexpr unsigned SECURITY_TLS = 2;       // TLS from the first byte (ports 995 and 465)

// The text for a security setting outside 0..2: nothing is sent rather than guess.
std::string UnknownSecurityText(unsigned security);

// What a session that is to encrypt fails with when it was given no encrypted stream.
constexpr char NO_TLS_TEXT[] = "TLS failed: no encrypted stream is at hand";

// The upgrade of STLS and STARTTLS: the connected stream is wrapped in TLS by factory and
// the handshake run on it within timeoutMs; connection becomes the encrypted stream. False
// with the failure text in failure (and connection unusable but for Close).
bool StartTlsInPlace(std::unique_ptr<platform::Connection>& connection, const platform::TlsFactory& factory,
                     const platform::TlsPeer& peer, int timeoutMs, std::string& failure);

// The first step of both sessions' Connect: a security setting outside 0..2 is refused
// before anything is sent, the connection is wrapped in TLS for SECURITY_TLS (peer names
// the host and the fingerprint), then connected within timeoutMs. False with the failure
// text in failure; the text of a connection that could not be made ends with lineEnd.
bool ConnectSecured(std::unique_ptr<platform::Connection>& connection, unsigned security,
                    const platform::TlsFactory& factory, const platform::TlsPeer& peer, unsigned short port,
                    int timeoutMs, const char* lineEnd, std::string& failure);

