/*
 * Checks the two helpers that turn a SHA-256 certificate fingerprint from text into a digest and
 * back, and the sentences shown for each TLS failure. Parsing is tested through formatting:
 * whatever spelling goes in, the formatted digest must be the one canonical form.
 */
#include "platform/TlsFailure.h"

#include <gtest/gtest.h>

using platform::FormatFingerprint;
using platform::ParseFingerprint;

TEST(TlsFingerprint, ReadsHexInAnyCaseWithOrWithoutColons)
{
    const std::string canonical =
        "EE:D0:0D:65:21:75:75:97:24:9E:10:F6:33:43:FC:7B:37:3B:A8:65:F2:39:81:EC:13:9F:D1:CC:09:1C:9D:2F";
    // Separators may even split a byte: the second text has its space, and the third a colon,
    // between the 2 and the 4 of byte 24.
    for (const std::string& text : {canonical, std::string("eed00d65217575972 49e10f63343fc7b373ba865f23981ec139fd1cc091c9d2f"),
                                    std::string("  eE:d0:0d65217575972:49e10f63343fc7b373ba865f23981ec139fd1cc091c9d2F ")}) {
        const auto digest = ParseFingerprint(text);
        ASSERT_TRUE(digest.has_value()) << text;
        EXPECT_EQ(FormatFingerprint(*digest), canonical);
    }
}

TEST(TlsFingerprint, RefusesAnythingButSixtyFourHexDigits)
{
    const std::string good(64, 'a');
    // The lengths are 63, 65 and 64 with characters that are no hex digits; a label in front is
    // not skipped.
    for (const std::string& text : {std::string(), good.substr(1), good + "a", good.substr(2) + "zz",
                                    good.substr(1) + "-", std::string("SHA256:") + good})
        EXPECT_FALSE(ParseFingerprint(text).has_value()) << text;
}

TEST(TlsFailureText, NamesTheCauseInPlainWords)
{
    using platform::TlsFailure;
    using platform::TlsFailureText;
    // The host "h" must not show up here; of these texts only the name mismatch puts the host in.
    EXPECT_EQ(TlsFailureText(TlsFailure::Expired, "h"), "TLS failed: certificate expired, the server's certificate is no longer valid");
    EXPECT_EQ(TlsFailureText(TlsFailure::NameMismatch, "mail.example.org"),
              "TLS failed: name mismatch, the server's certificate is not issued to mail.example.org");
    EXPECT_EQ(TlsFailureText(TlsFailure::UnknownIssuer, "h"),
              "TLS failed: unknown issuer, the server's certificate is not signed by a trusted authority");
    // The third argument is the detail: here the fingerprint the server presented, below the
    // reason of a protocol failure.
    EXPECT_EQ(TlsFailureText(TlsFailure::FingerprintMismatch, "h", "AA:BB"),
              "TLS failed: fingerprint mismatch, the server's certificate has the SHA-256 fingerprint AA:BB");
    EXPECT_EQ(TlsFailureText(TlsFailure::Protocol, "h", "wrong version number"),
              "TLS failed: protocol failure, wrong version number");
}
