#pragma once
// What both encrypted streams share: the failure texts, in plain words that name the
// cause, and the fingerprint setting read as bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace platform
