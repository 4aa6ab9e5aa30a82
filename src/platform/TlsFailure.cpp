/*
 * Turns what goes wrong in a TLS handshake into plain words and holds the checks that need no TLS
 * library. RefusalBeforeHandshake judges the settings first and yields the pinned digest; the raw
 * bytes of a server's answer can then be judged by CanStartTlsRecord and TlsAnswerDetail. The
 * details these give are worded to end the sentence that TlsFailureText begins. Nothing here keeps
 * state between calls.
 */
#include "platform/TlsFailure.h"

namespace platform {

// host is used for NameMismatch alone, and detail for FingerprintMismatch, Refused and Protocol;
// the other causes ignore both. Protocol leaves the switch, so a value outside the enumeration
// also gets the protocol text.
std::string TlsFailureText(TlsFailure failure, const std::string& host, const std::string& detail)
{
    const std::string lead = "TLS failed: ";
    switch (failure) {
    case TlsFailure::Expired:
        return lead + "certificate expired, the server's certificate is no longer valid";
    case TlsFailure::NotYetValid:
        return lead + "certificate not yet valid, the server's certificate is dated in the future";
    case TlsFailure::NameMismatch:
        return lead + "name mismatch, the server's certificate is not issued to " + host;
    case TlsFailure::UnknownIssuer:
        return lead + "unknown issuer, the server's certificate is not signed by a trusted authority";
    case TlsFailure::FingerprintMismatch:
        return lead + "fingerprint mismatch, the server's certificate has the SHA-256 fingerprint " + detail;
    case TlsFailure::BadFingerprint:
        return lead + "the fingerprint setting is not a SHA-256 fingerprint (64 hexadecimal digits)";
    case TlsFailure::Refused:
        return lead + "the server's certificate is refused, " + detail;
    case TlsFailure::Protocol:
        break;
    }
    return lead + "protocol failure, " + detail;
}

// Separators are skipped wherever they stand, so only the count of hex digits decides: 64 exactly.
// An empty text gives std::nullopt.
std::optional<Sha256> ParseFingerprint(const std::string& text)
{
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    Sha256 digest{};
    std::size_t digits = 0;
    for (char c : text) {
        if (c == ':' || c == ' ' || c == '\t')
            continue;
        const int v = value(c);
        // The count is tested before the write below, so a 65th digit is refused instead of
        // landing past the digest's end.
        if (v < 0 || digits == 2 * digest.size())
            return std::nullopt;
        // Two digits fill one byte, high half first: "A7" makes it 0x0A, then 0xA7.
        digest[digits / 2] = static_cast<std::uint8_t>(digest[digits / 2] << 4 | v);
        ++digits;
    }
    if (digits != 2 * digest.size())
        return std::nullopt;
    return digest;
}

std::string FormatFingerprint(const Sha256& digest)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : digest) {
        if (!text.empty())
            text += ':';
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

// std::nullopt means the handshake may start. pinned is written only when a fingerprint is set and
// parses, so the caller must look at peer.fingerprint to know whether it counts.
std::optional<TlsRefusal> RefusalBeforeHandshake(bool innerOpen, const TlsPeer& peer, Sha256& pinned)
{
    if (!innerOpen)
        return TlsRefusal{TlsFailure::Protocol, "the connection is not open"};
    if (peer.host.empty())
        return TlsRefusal{TlsFailure::Protocol, "no host name to verify the certificate against"};
    if (!peer.fingerprint.empty()) {
        const std::optional<Sha256> parsed = ParseFingerprint(peer.fingerprint);
        if (!parsed)
            return TlsRefusal{TlsFailure::BadFingerprint, {}};
        pinned = *parsed;
    }
    return std::nullopt;
}

// got is a stream call's result: at 0 the peer closed and error is not looked at.
std::string HandshakeStreamDetail(long got, int error)
{
    if (got == 0)
        return "the server closed the connection during the handshake";
    if (error == TimedOutErrorNumber())
        return "no answer to the handshake within the time-out";
    return "the connection failed during the handshake with error " + std::to_string(error);
}

// Judges as much as has arrived: no bytes pass, one byte is judged by its record type (20 to 24),
// two also by the major version 3. A plain "HTTP" fails at once, since 'H' is 72.
bool CanStartTlsRecord(const char* data, std::size_t length)
{
    const auto byte = [data](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    if (length >= 1 && (byte(0) < 20 || byte(0) > 24))
        return false;
    return length < 2 || byte(1) == 3;
}

const char kNotTlsDetail[] = "the server does not answer in TLS on this port";

const char kTooOldDetail[] = "the server offers no TLS 1.2 or newer";

std::string TlsAlertDetail(int description)
{
    switch (description) {
    case 40:  // handshake_failure
        return "the server accepts none of the ciphers offered";
    case 70:  // protocol_version
        return kTooOldDetail;
    default:
        return {};
    }
}

// Walks the records from the start and returns at the first telling one; empty when none explains
// the failure. For the bytes 21 3 3 0 2 2 70, size is 2 and the description 70, so the answer is
// kTooOldDetail.
std::string TlsAnswerDetail(const char* data, std::size_t length)
{
    // Without the cast, bytes from 128 up would be negative where char is signed and spoil the
    // sizes below.
    const auto byte = [data](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    constexpr std::size_t kHeader = 5;
    for (std::size_t at = 0; at + kHeader <= length;) {
        const std::size_t size = std::size_t{byte(at + 3)} << 8 | byte(at + 4);
        const std::size_t body = at + kHeader;
        // An unencrypted alert is level and description alone; an encrypted one is longer.
        if (byte(at) == 21 && size == 2 && body + 2 <= length)
            return TlsAlertDetail(byte(body + 1));
        // A ServerHello: type 2, a length of three bytes, then the version it chose
        // (TLS 1.3 names 1.2 there too).
        if (byte(at) == 22 && size >= 6 && body + 6 <= length && byte(body) == 2 &&
            (byte(body + 4) << 8 | byte(body + 5)) < 0x0303)
            return kTooOldDetail;
        // Even an empty record moves at on by its header, so the loop ends; a record cut short
        // puts at beyond length, which ends it too.
        at = body + size;
    }
    return {};
}

}  // namespace platform
