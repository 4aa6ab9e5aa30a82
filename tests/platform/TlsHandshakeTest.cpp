// The platform's encrypted stream (OpenSSL, SChannel) against scripted servers that never
// get as far as a certificate: a handshake that fails early says why in words.
#include "platform/Tls.h"
#include "platform/TlsFailure.h"

#include <gtest/gtest.h>

#include <string>

#include "servers/ScriptedServer.h"

namespace {

using platform::TlsFailure;

// The host can stay empty because the text of a protocol failure does not contain it.
std::string Protocol(const std::string& detail) { return platform::TlsFailureText(TlsFailure::Protocol, "", detail); }

TEST(TlsStartOfRecord, TakesTheRecordTypesOfVersionThreeOnly)
{
    // The bytes may be a mere beginning, so an empty text or a lone type byte still passes:
    // nothing rules a record out yet. The greetings fail on their first byte, since '+' is 0x2b
    // and '2' is 0x32, both above the greatest type, 0x18. The last case needs an explicit length,
    // or its zero byte would end the string.
    const struct {
        std::string bytes;
        bool canStart;
    } cases[] = {
        {"", true},
        {"\x16", true},          // handshake
        {"\x15\x03", true},      // alert
        {"\x14\x03\x01", true},  // ChangeCipherSpec, the least type
        {"\x18\x03", true},      // heartbeat, the greatest
        {"\x13", false},
        {"\x19", false},
        {"\x16\x02", false},
        {"+OK Dovecot ready.\r\n", false},
        {"220 mail.test ESMTP\r\n", false},
        {std::string("\x16\x00", 2), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::CanStartTlsRecord(c.bytes.data(), c.bytes.size()), c.canStart) << c.bytes;
}

// A ServerHello in its record: the version it chose, a random, no session, a cipher, no
// compression.
std::string ServerHello(char minor)
{
    // The lengths must agree with the content: 0x26 is 38, made up of 2 bytes of version, 32 of
    // random, 1 of session length, 2 of cipher and 1 of compression. The counts given to
    // std::string keep the zero bytes, at which a plain literal would stop.
    std::string body = std::string("\x02\x00\x00\x26\x03", 5) + minor + std::string(32, 'r') + std::string("\x00\xc0\x2b\x00", 4);
    // The record's length 0x2a is 42: the 38 bytes and the 4 of the handshake header before them.
    return std::string("\x16\x03", 2) + minor + std::string("\x00\x2a", 2) + body;
}

// Five bytes of record header, the last two giving the length 2, then the alert's level and its
// description. A cut to 6 bytes therefore loses the description.
const std::string kVersionAlert("\x15\x03\x01\x00\x02\x02\x46", 7);
const std::string kCipherAlert("\x15\x03\x03\x00\x02\x02\x28", 7);

TEST(TlsAnswer, TellsWhyFromAnAlertOrTheChosenVersion)
{
    const std::string tooOld = platform::kTooOldDetail;
    const std::string noCipher = "the server accepts none of the ciphers offered";
    // An empty detail means that the bytes give no reason to put in words. For the cipher alert
    // the reader has to step over a whole record of 47 bytes first. The encrypted alert is 26
    // bytes long (0x1a), not 2, so its content must not be read as level and description. The
    // record claiming 0xffff bytes swallows the alert behind it, which must not be found by
    // searching on.
    const struct {
        const char* name;
        std::string bytes;
        std::string detail;
    } cases[] = {
        {"nothing", "", ""},
        {"a version alert", kVersionAlert, tooOld},
        {"a cipher alert after a handshake record", ServerHello('\x03') + kCipherAlert, noCipher},
        {"an alert without plain words", std::string("\x15\x03\x03\x00\x02\x02\x2a", 7), ""},
        {"a cut alert", kVersionAlert.substr(0, 6), ""},
        {"an encrypted alert", std::string("\x15\x03\x03\x00\x1a", 5) + std::string(26, 'x'), ""},
        {"a record that claims more than there is", std::string("\x16\x03\x03\xff\xff", 5) + kVersionAlert, ""},
        {"TLS 1.1 chosen", ServerHello('\x02'), tooOld},
        {"TLS 1.0 chosen", ServerHello('\x01'), tooOld},
        {"TLS 1.2 chosen", ServerHello('\x03'), ""},
        {"a cut ServerHello", ServerHello('\x02').substr(0, 10), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::TlsAnswerDetail(c.bytes.data(), c.bytes.size()), c.detail) << c.name;
}

// Connect covers both the TCP connection and the handshake, so a server that accepts and then
// answers wrongly gives NotSecured, not NotConnected. Only the silent case is meant to run into
// its time-out, hence its short 300 ms; the others get 10 seconds so that a slow machine does not
// turn their cause into a time-out.
TEST(TlsHandshake, FailsEarlyWithTheCauseInWords)
{
    const struct {
        const char* name;
        std::string script;  // sent at once, as a server's greeting; then the server reads on
        int timeoutMs;
        std::string expected;
    } cases[] = {
        // Implicit TLS chosen for a plain-text port: the greeting arrives, not a record.
        {"a POP3 greeting", "+OK Dovecot ready.\r\n", 10000, Protocol(platform::kNotTlsDetail)},
        {"an SMTP greeting", "220 mail.test ESMTP\r\n", 10000, Protocol(platform::kNotTlsDetail)},
        {"a record type of another version", std::string("\x16\x00\x00\x10", 4), 10000, Protocol(platform::kNotTlsDetail)},
        {"silence", "", 300, Protocol("no answer to the handshake within the time-out")},
        // Fatal alerts in answer to the client's hello.
        {"protocol version", kVersionAlert, 10000, Protocol(platform::kTooOldDetail)},
        {"handshake failure", kCipherAlert, 10000, Protocol("the server accepts none of the ciphers offered")},
        {"TLS 1.1 chosen", ServerHello('\x02'), 10000, Protocol(platform::kTooOldDetail)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        // The silent case sends nothing at all and leaves the client waiting.
        if (!c.script.empty())
            server.Send(c.script);
        server.Stall().Start();
        auto tls = platform::CreateTlsConnection(platform::CreateTcpConnection(), platform::TlsPeer{"127.0.0.1", ""});
        EXPECT_EQ(tls->Connect("127.0.0.1", server.Port(), c.timeoutMs), platform::ConnectResult::NotSecured);
        EXPECT_EQ(tls->FailureText(), c.expected);
        tls->Close();
    }
}

// Handshake is called directly instead of Connect, so that the test decides the state of the inner
// stream and each refusal comes from the check of the arguments, not from the server.
TEST(TlsHandshake, RefusesBeforeAByteGoesOut)
{
    const struct {
        const char* name;
        bool connect;  // the inner stream is connected first
        platform::TlsPeer peer;
        std::string expected;
    } cases[] = {
        {"an inner stream not connected", false, {"127.0.0.1", ""}, Protocol("the connection is not open")},
        {"no host", true, {"", ""}, Protocol("no host name to verify the certificate against")},
        {"a fingerprint setting that is none", true, {"127.0.0.1", "AB:CD"},
         platform::TlsFailureText(TlsFailure::BadFingerprint, "127.0.0.1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        server.Stall().Start();
        auto inner = platform::CreateTcpConnection();
        if (c.connect) {
            ASSERT_EQ(inner->Connect("127.0.0.1", server.Port(), 10000), platform::ConnectResult::Connected);
        }
        // The encrypted stream takes over the inner one, so from here on it is reached and closed
        // through tls alone.
        auto tls = platform::CreateTlsConnection(std::move(inner), c.peer);
        EXPECT_FALSE(tls->Handshake(10000));
        EXPECT_EQ(tls->FailureText(), c.expected);
        tls->Close();
        // Without a connection there is nothing the server could have received, so only the
        // connected cases ask it.
        if (c.connect) {
            EXPECT_EQ(server.Received(), "");  // not even a ClientHello
        }
    }
}

}  // namespace
