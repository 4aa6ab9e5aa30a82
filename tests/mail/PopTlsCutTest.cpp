// A text that ends inside TLS before its end line, with or without the close_notify alert
// that closes TLS, is a failed retrieval: a TLS server that is cut off, or one that closes
// early, leaves no short text that passes for whole.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fakes/ScopedVariable.h"
#include "mail/PopSession.h"
#include "platform/Tls.h"
#include "servers/TlsTestServer.h"

namespace {

struct CutCase {
    const char* name;
    std::string reply;  // to RETR 1
    bool closeNotify;   // TLS closed with its alert, or the TCP connection cut under it
    bool ok;
    std::string text;   // the text, or GetError() after a failure
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class PopTlsCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(PopTlsCut, IsAFailedRetrieval)
{
    const CutCase& c = GetParam();
    const TestCertificates certificates = TestCertificates::Make("localhost", true);
    const ScopedVariable trusted("SSL_CERT_FILE", certificates.caFile);
    TlsTestServer server(certificates, [&c](TlsTestServer::Stream& s) {
        s.Send("+OK ready\r\n");
        for (const char* reply : {"+OK\r\n", "+OK\r\n", "+OK 1 100\r\n"}) {
            s.ReadLine();
            s.Send(reply);
        }
        s.ReadLine();
        s.Send(c.reply);
        s.Close(c.closeNotify);
    });
    CPopSession pop(platform::CreateTcpConnection(), platform::CreateTlsConnection);
    pop.SetSecurity(SECURITY_TLS, "");
    pop.SetTimeout(5000);
    ASSERT_TRUE(pop.Connect("localhost", server.Port())) << pop.GetError();
    ASSERT_TRUE(pop.Login("user", "secret")) << pop.GetError();
    char buffer[256];
    EXPECT_EQ(pop.Retrieve(1, buffer, sizeof buffer), c.ok);
    EXPECT_EQ(c.ok ? std::string(buffer) : pop.GetError(), c.text);
    pop.Close();
}

INSTANTIATE_TEST_SUITE_P(
    PopSession, PopTlsCut,
    ::testing::Values(
        CutCase{"CutWithoutCloseNotify", "+OK\r\nSubject: x\r\n\r\nthe first half", false, false,
                "The connection closed before the end of message 1: 28 bytes arrived"},
        CutCase{"ClosedWithCloseNotifyBeforeTheEndLine", "+OK\r\nSubject: x\r\n\r\nthe first half", true, false,
                "The connection closed before the end of message 1: 28 bytes arrived"},
        CutCase{"CutRightAfterTheDot", "+OK\r\nSubject: x\r\n\r\nbody\r\n.", false, false,
                "The connection closed before the end of message 1: 21 bytes arrived"},
        CutCase{"WholeThenCut", "+OK\r\nSubject: x\r\n\r\nbody\r\n.\r\n", false, true, "Subject: x\r\n\r\nbody\r\n"}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace
#endif  // _WIN32
