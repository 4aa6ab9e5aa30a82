// The program's encrypted stream as the module it loads on first use: the module's
// streams verify servers as the library's own do, and a module that is missing, damaged
// or of another build gives streams that refuse to connect and say why.
#ifndef _WIN32
#include "platform/posix/TlsModule.h"

#include <gtest/gtest.h>

#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "platform/TlsFailure.h"
#include "servers/TlsTestServer.h"

namespace {

using platform::ConnectResult;

// Both cases use a certificate from the same CA and differ only in where the host name stands, so
// the result depends on the name check alone.
TEST(TlsModule, ItsStreamsVerifyTheServerAndCarryTheText)
{
    const platform::TlsFactory create = platform::LoadTlsModule(QUILLBOX_TLS_MODULE_FOLDER);
    const struct {
        const char* name;
        bool dnsName;
        ConnectResult result;
        std::string failure;
    } cases[] = {
        {"the host as a DNS name", true, ConnectResult::Connected, ""},
        {"the host in the CN alone", false, ConnectResult::NotSecured,
         platform::TlsFailureText(platform::TlsFailure::NameMismatch, "localhost")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestCertificates certificates = TestCertificates::Make("localhost", c.dnsName);
        // OpenSSL takes its trusted authorities from the file this variable names. Without it the
        // test's CA would be unknown, and the second case would fail for its issuer instead of its
        // name.
        const ScopedVariable trusted("SSL_CERT_FILE", certificates.caFile);
        TlsTestServer server(certificates, [](TlsTestServer::Stream& s) { s.Send("+OK ready\r\n"); });
        auto tls = create(platform::CreateTcpConnection(), {"localhost", ""});
        ASSERT_NE(tls, nullptr);
        EXPECT_EQ(tls->Connect("127.0.0.1", server.Port(), 5000), c.result);
        EXPECT_EQ(tls->FailureText(), c.failure);
        if (c.result == ConnectResult::Connected) {
            char greeting[64] = {};
            const long got = tls->Receive(greeting, sizeof greeting - 1, 5000);
            // A failed Receive gives a negative count, which must not become a string length; it
            // is compared as an empty text.
            EXPECT_EQ(std::string(greeting, got > 0 ? static_cast<std::size_t>(got) : 0), "+OK ready\r\n");
        }
        tls->Close();
    }
}

// A failed load shows neither as an exception nor as a null stream: the factory still makes
// streams, and the reason comes out when one is used.
TEST(TlsModule, OneThatCannotBeLoadedGivesStreamsThatRefuseAndSayWhy)
{
    TempDir damaged;
    // The file has the module's name but not its format, so it is found and the load itself fails.
    WriteFileBytes(damaged.File(platform::TLS_MODULE_FILE), "not a module");
    TempDir empty;
    const struct {
        const char* name;
        std::string folder;
        std::string why;  // in the failure's detail
    } cases[] = {
        {"missing", empty.Path(), "the TLS module cannot be loaded ("},
        {"damaged", damaged.Path(), "the TLS module cannot be loaded ("},
        {"of another build", QUILLBOX_OTHER_BUILD_TLS_MODULE_FOLDER, "is not of this program's build"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tls = platform::LoadTlsModule(c.folder)(platform::CreateTcpConnection(), {"mail.test", ""});
        ASSERT_NE(tls, nullptr);
        // No server is started: the stream has to answer NotSecured by itself, where a refused
        // port would give NotConnected.
        EXPECT_EQ(tls->Connect("127.0.0.1", 9, 1000), ConnectResult::NotSecured);
        EXPECT_FALSE(tls->Handshake(1000));
        EXPECT_FALSE(tls->IsOpen());
        const std::string failure = tls->FailureText();
        // A match at position 0 means that the text starts as a protocol failure does; the reason
        // may stand anywhere in it, since the loader's own words vary.
        EXPECT_EQ(failure.rfind(platform::TlsFailureText(platform::TlsFailure::Protocol, ""), 0), 0u) << failure;
        EXPECT_NE(failure.find(c.why), std::string::npos) << failure;
    }
}

}  // namespace
#endif  // _WIN32
