#pragma once
// What both encrypted streams share: the failure texts, in plain words that name the
// cause, the checks before a handshake, and the fingerprint setting read as bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Tls.h"

namespace platform {

enum class TlsFailure {
    Expired,              // the certificate's validity has ended
    NotYetValid,          // its validity has not begun
    NameMismatch,         // it does not carry the host's name or address
    UnknownIssuer,        // no trusted authority signed it (a self-signed one included)
    FingerprintMismatch,  // a fingerprint is set and the certificate's is another
    BadFingerprint,       // the fingerprint setting is not a SHA-256 fingerprint
    Refused,              // the certificate is refused for another reason (detail says which)
    Protocol,             // the handshake itself failed (detail says how)
};

using Sha256 = std::array<std::uint8_t, 32>;

// The journal text for a failure: "TLS failed: ..." with host and detail where they help.
std::string TlsFailureText(TlsFailure failure, const std::string& host, const std::string& detail = {});

// The fingerprint setting as bytes: 64 hex digits in any case, colons (and blanks)
// between them allowed. Nothing for anything else.
std::optional<Sha256> ParseFingerprint(const std::string& text);

// "AB:CD:..." as openssl x509 -fingerprint shows it.
std::string FormatFingerprint(const Sha256& digest);

// A failure and its detail, for TlsFailureText.
struct TlsRefusal {
    TlsFailure failure;
    std::string detail;
};

// Why a handshake cannot begin over an inner stream (open or not) with this peer: no
// connection, no host to verify the certificate against, a fingerprint setting that is
// not one. Nothing when it can, with pinned set to the fingerprint where one is given.
std::optional<TlsRefusal> RefusalBeforeHandshake(bool innerOpen, const TlsPeer& peer, Sha256& pinned);

// The Protocol failure's detail when the inner stream closed (got == 0) or failed
// (got < 0, with the platform's error number) during the handshake.
std::string HandshakeStreamDetail(long got, int error);

// False when the first bytes a server sends in reply to the handshake (length of them
// so far) cannot begin a TLS record, whose content type is 20 to 24 and whose major
// version is 3: a server that answers in plain text, on a port without TLS. The TLS
// library would take that text for the length of a record and wait for the rest.
bool CanStartTlsRecord(const char* data, std::size_t length);

// The Protocol failure's detail for such a server.
extern const char kNotTlsDetail[];

// Plain words for an alert (its description number) that ends a handshake, where the
// library's name for it says little to a user; empty for the others.
std::string TlsAlertDetail(int description);

// The detail for a server that chose a version older than TLS 1.2.
extern const char kTooOldDetail[];

// Plain words for why a handshake failed, read from the records the server answered
// with (data begins at a record): an unencrypted alert that TlsAlertDetail names, or a
// ServerHello that chose a version older than TLS 1.2. Empty when they tell nothing more.
std::string TlsAnswerDetail(const char* data, std::size_t length);

}  // namespace platform
