// The platform's encrypted stream (OpenSSL, SChannel) against scripted servers that never
// get as far as a certificate: a handshake that fails early says why in words.
#include "platform/Tls.h"
#include "platform/TlsFailure.h"

#include <gtest/gtest.h>

#include <string>

#include "servers/ScriptedServer.h"

namespace {

using platform::TlsFailure;

std::string Protocol(const std::string& detail) { return platform::TlsFailureText(TlsFailure::Protocol, "", detail); }

TEST(TlsStartOfRecord, TakesTheRecordTypesOfVersionThreeOnly)
{
    const struct {
        std::string bytes;
        bool canStart;
    } cases[] = {
        {"", true},
        {"\x16", true},          // handshake
        {"\x15\x03", true},      // alert
        {"\x14\x03\x01", true},  // change cipher spec, the least type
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        if (!c.script.empty())
            server.Send(c.script);
        server.Stall().Start();
        auto tls = platform::CreateTlsConnection(platform::CreateTcpConnection(), platform::TlsPeer{"127.0.0.1", ""});
        EXPECT_EQ(tls->Connect("127.0.0.1", server.Port(), c.timeoutMs), platform::ConnectResult::NotSecured);
        EXPECT_EQ(tls->FailureText(), c.expected);
        tls->Close();
    }
}

}  // namespace
