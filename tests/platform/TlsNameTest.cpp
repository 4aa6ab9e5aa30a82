// The host name a certificate must carry, against a TLS server with certificates of the
// test's own CA: a DNS name (subjectAltName) counts, the subject's CN never does.
#ifndef _WIN32
#include "platform/Tls.h"
#include "platform/TlsFailure.h"

#include <gtest/gtest.h>

#include "fakes/ScopedVariable.h"
#include "servers/TlsTestServer.h"

namespace {

platform::ConnectResult ConnectTo(const TestCertificates& certificates, std::string& failure)
{
    const ScopedVariable trusted("SSL_CERT_FILE", certificates.caFile);
    TlsTestServer server(certificates, [](TlsTestServer::Stream& s) { s.Send("+OK\r\n"); });
    auto tls = platform::CreateTlsConnection(platform::CreateTcpConnection(), {"localhost", ""});
    const platform::ConnectResult result = tls->Connect("127.0.0.1", server.Port(), 5000);
    failure = tls->FailureText();
    tls->Close();
    return result;
}

TEST(TlsName, ACertificateNamingTheHostAsADnsNameIsAccepted)
{
    const TestCertificates certificates = TestCertificates::Make("localhost", true);
    std::string failure;
    EXPECT_EQ(ConnectTo(certificates, failure), platform::ConnectResult::Connected) << failure;
}

// A certificate of a trusted CA that names the host in its CN alone (no subjectAltName)
// is refused: a CA may sign a CN it never checked as a host name.
TEST(TlsName, ACertificateNamingTheHostOnlyInItsCommonNameIsRefused)
{
    const TestCertificates certificates = TestCertificates::Make("localhost", false);
    std::string failure;
    EXPECT_EQ(ConnectTo(certificates, failure), platform::ConnectResult::NotSecured);
    EXPECT_EQ(failure, platform::TlsFailureText(platform::TlsFailure::NameMismatch, "localhost"));
}

}  // namespace
#endif  // _WIN32
