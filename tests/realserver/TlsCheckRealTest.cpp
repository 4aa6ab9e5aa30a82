// Whole checks with the security settings on, against the TLS test servers
// (scripts/servers/tls.sh): RunCheck over TLS to Dovecot, its forwarding pass over TLS
// with the SMTP login to Postfix, and the journal block of a refused certificate.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "fakes/FakeWindowHost.h"
#include "fakes/TempDir.h"
#include "mail/Security.h"
#include "platform/TlsFailure.h"
#include "realserver/TestCaTrust.h"

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::uint16_t Port(const char* name) { return static_cast<std::uint16_t>(std::atoi(Variable(name).c_str())); }

class TlsCheckReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Variable("QUILLBOX_TEST_TLS_CA").empty())
            GTEST_SKIP() << "no TLS test servers: start them with scripts/servers.sh start ROOT";
        std::string why;
        if (!TrustTestCa(Variable("QUILLBOX_TEST_TLS_CA"), why))
            GTEST_SKIP() << why;
        dlg.Attach(window);
        dlg.m_strServer = "localhost";
        dlg.m_nPortPOP = Port("QUILLBOX_TEST_TLS_POP3S_PORT");
        dlg.m_nSecurityPOP = SECURITY_TLS;
        dlg.m_strUser = Variable("QUILLBOX_TEST_TLS_USER");
        dlg.m_strPass = Variable("QUILLBOX_TEST_TLS_PASS");
        dlg.m_strLogFile = dir.File("quillbox.log");
        dlg.OpenJournal(platform::JournalMode::Fresh);
    }

    std::string Journal()
    {
        dlg.CloseJournal();
        return ReadFileBytes(dlg.m_strLogFile);
    }

    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakeWindowHost window;
    FakeToolkit toolkit;
    TempDir dir;
    CMainDlg dlg{MainDlgServices{clock, desktop, sockets, profile, secrets, platform::CreateTcpConnection, toolkit}};
};

TEST_F(TlsCheckReal, ForwardsOverTlsWithTheSmtpLogin)
{
    dlg.m_strServerSmtp = "localhost";
    dlg.m_nPortSmtp = Port("QUILLBOX_TEST_TLS_SMTP_STARTTLS_PORT");
    dlg.m_nSecuritySmtp = SECURITY_STARTTLS;
    dlg.m_strFingerprintSmtp = Variable("QUILLBOX_TEST_TLS_FINGERPRINT_GOOD");
    dlg.m_strUserSmtp = dlg.m_strUser;
    dlg.m_strPassSmtp = dlg.m_strPass;
    dlg.m_bForward = 1;
    const std::string tag = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
    dlg.m_strForwardAddress = "tls" + tag + "@mail.test";

    dlg.RunCheck();

    EXPECT_EQ(dlg.m_nLastCount, 2);
    const std::string journal = Journal();
    EXPECT_NE(journal.find("Message 1 is forwarded to " + dlg.m_strForwardAddress), std::string::npos) << journal;
    EXPECT_NE(journal.find("Message 2 is forwarded to " + dlg.m_strForwardAddress), std::string::npos) << journal;
    EXPECT_EQ(journal.find("failed"), std::string::npos) << journal;
}

TEST_F(TlsCheckReal, ARefusedCertificateWritesTheConnectFailureBlock)
{
    dlg.m_nPortPOP = Port("QUILLBOX_TEST_TLS_POP3S_EXPIRED_PORT");

    dlg.RunCheck();

    EXPECT_EQ(dlg.m_nLastCount, 0);
    const std::string journal = Journal();
    const std::string headline = "Unable connect to POP-server localhost on port " + std::to_string(dlg.m_nPortPOP) + "\r\n";
    const std::string text = platform::TlsFailureText(platform::TlsFailure::Expired, "localhost") + "\r\n\r\n";
    const std::size_t at = journal.find(headline);
    ASSERT_NE(at, std::string::npos) << journal;
    EXPECT_EQ(journal.substr(at + headline.size()), text);
}

}  // namespace
