// A token endpoint over the platform's real TLS (Linux: OpenSSL), against a TLS server
// with certificates of the test's own CA: the provider's certificate is verified, chain and
// name, and a form posted inside once it is trusted.
#ifndef _WIN32
#include "oauth/Http.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/PrintFailureKind.h"
#include "fakes/ScopedVariable.h"
#include "servers/TlsTestServer.h"

namespace {

const char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";

TEST(HttpsTest, ThePostGoesInsideTlsToAVerifiedProvider)
{
    const TestCertificates certificates = TestCertificates::Make("localhost", true);
    const ScopedVariable trusted("SSL_CERT_FILE", certificates.caFile);
    std::string requestLine;
    {
        TlsTestServer server(certificates, [&requestLine](TlsTestServer::Stream& s) {
            requestLine = s.ReadLine();
            while (!s.ReadLine().empty()) {
            }
            s.Send(kAnswer);
        });
        CHttpClient http(platform::CreateTcpConnection, platform::CreateTlsConnection, 5000);
        HttpResponse response;
        ASSERT_TRUE(http.PostForm("https://localhost:" + std::to_string(server.Port()) + "/token", "", response))
            << http.Failure();
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, "{}");
    }
    EXPECT_EQ(requestLine, "POST /token HTTP/1.1");
}

TEST(HttpsTest, AProviderWhoseCertificateNoOneVouchesForGetsNothing)
{
    // The CA is not trusted here: no form, no secret goes to the server.
    const TestCertificates certificates = TestCertificates::Make("localhost", true);
    const ScopedVariable untrusted("SSL_CERT_FILE", "/nonexistent-ca-file");
    TlsTestServer server(certificates, [](TlsTestServer::Stream& s) { s.Send(kAnswer); });
    CHttpClient http(platform::CreateTcpConnection, platform::CreateTlsConnection, 5000);
    HttpResponse response;
    EXPECT_FALSE(http.PostForm("https://localhost:" + std::to_string(server.Port()) + "/token",
                               "client_secret=s3cret", response));
    EXPECT_EQ(http.Kind(), FailureKind::Tls);
    EXPECT_EQ(http.Failure().rfind("TLS failed", 0), 0u) << http.Failure();
}

}  // namespace
#endif  // _WIN32
