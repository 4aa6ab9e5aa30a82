// Whole checks with the security settings on, against the TLS test servers
// (the tls set of scripts/servers): RunCheck over TLS to Dovecot, its forwarding pass over TLS
// with the SMTP login to Postfix, and the journal block of a refused certificate.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/MainDlg.h"
#include "fakes/TempDir.h"
#include "mail/Security.h"
#include "platform/TlsFailure.h"
#include "realserver/RealProgram.h"
#include "realserver/TestCaTrust.h"
#include "servers/ServerVariables.h"

namespace {

// The host is left empty, so the expected text depends on the detail alone; the two cases that
// speak TLS to a plain-text port compare the journal with it.
std::string Protocol(const std::string& detail) { return platform::TlsFailureText(platform::TlsFailure::Protocol, "", detail); }

// Each test gets its own program, temporary folder and journal. SetUp leaves the settings at a
// check that works, over implicit TLS to the good POP3 server; a test then changes only what it is
// about, calls RunCheck and reads the outcome from m_nLastCount and Journal().
class TlsCheckReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so without the servers nothing
        // below is tried or counted as failed.
        if (const std::string missing = WhyNoServers("TLS"); !missing.empty())
            GTEST_SKIP() << missing;
        std::string why;
        if (!TrustTestCa(Variable("QUILLBOX_TEST_TLS_CA"), why))
            GTEST_SKIP() << why;
        // The name, not an address: no POP fingerprint is pinned here, so the certificate has to
        // match the host as well as come from the test CA.
        dlg.m_settings.m_strServer = "localhost";
        dlg.m_settings.m_nPortPOP = Port("QUILLBOX_TEST_TLS_POP3S_PORT");
        dlg.m_settings.m_nSecurityPOP = SECURITY_TLS;
        dlg.m_settings.m_strUser = Variable("QUILLBOX_TEST_TLS_USER");
        dlg.m_settings.m_strPass = Variable("QUILLBOX_TEST_TLS_PASS");
        // Set before OpenJournal, so that the journal lands in the test's own folder, where
        // Journal() looks for it.
        dlg.m_settings.m_strLogFile = dir.File("quillbox.log");
        dlg.OpenJournal(platform::JournalMode::Fresh);
    }

    std::string Journal()
    {
        // Closed first, so that the file is complete when it is read. A test that checks again
        // afterwards has to open a journal again, as the loop over the refusals does.
        dlg.CloseJournal();
        return ReadFileBytes(dlg.m_settings.m_strLogFile);
    }

    // The order of these three matters: dir is destroyed after the program that writes its journal
    // there, and dlg can refer to app.dlg only once app is built.
    TempDir dir;
    RealProgram app{true};
    CMainDlg& dlg = app.dlg;
};

TEST_F(TlsCheckReal, ForwardsOverTlsWithTheSmtpLogin)
{
    dlg.m_settings.m_strServerSmtp = "localhost";
    dlg.m_settings.m_nPortSmtp = Port("QUILLBOX_TEST_TLS_SMTP_STARTTLS_PORT");
    dlg.m_settings.m_nSecuritySmtp = SECURITY_STARTTLS;
    // Pinned, so the SMTP leg does not depend on the CA; the POP leg of the same check does.
    dlg.m_settings.m_strFingerprintSmtp = Variable("QUILLBOX_TEST_TLS_FINGERPRINT_GOOD");
    dlg.m_settings.m_strUserSmtp = dlg.m_settings.m_strUser;
    dlg.m_settings.m_strPassSmtp = dlg.m_settings.m_strPass;
    dlg.m_settings.m_bForward = 1;
    // At most ten digits, which keeps the address short while the journal lines of this run can
    // still be told by it.
    const std::string tag = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
    dlg.m_settings.m_strForwardAddress = "tls" + tag + "@mail.test";

    dlg.RunCheck();

    EXPECT_EQ(dlg.m_nLastCount, 2);
    const std::string journal = Journal();
    EXPECT_NE(journal.find("Message 1 is forwarded to " + dlg.m_settings.m_strForwardAddress), std::string::npos) << journal;
    EXPECT_NE(journal.find("Message 2 is forwarded to " + dlg.m_settings.m_strForwardAddress), std::string::npos) << journal;
    // The two lines above show that both messages went out; this one shows that no step reported a
    // failure besides.
    EXPECT_EQ(journal.find("failed"), std::string::npos) << journal;
}

TEST_F(TlsCheckReal, ARefusedCertificateWritesTheConnectFailureBlock)
{
    dlg.m_settings.m_nPortPOP = Port("QUILLBOX_TEST_TLS_POP3S_EXPIRED_PORT");

    dlg.RunCheck();

    EXPECT_EQ(dlg.m_nLastCount, 0);
    const std::string journal = Journal();
    const std::string headline = "Unable connect to POP-server localhost on port " + std::to_string(dlg.m_settings.m_nPortPOP) + "\r\n";
    const std::string text = platform::TlsFailureText(platform::TlsFailure::Expired, "localhost") + "\r\n\r\n";
    const std::size_t at = journal.find(headline);
    ASSERT_NE(at, std::string::npos) << journal;
    // Compared up to the journal's end: the failure text and one empty line follow the headline,
    // and nothing is written after them.
    EXPECT_EQ(journal.substr(at + headline.size()), text);
}

TEST_F(TlsCheckReal, RefusalsOnEitherLegWriteTheirConnectFailureBlock)
{
    const std::string goodFingerprint = Variable("QUILLBOX_TEST_TLS_FINGERPRINT_GOOD");
    const struct {
        const char* name;
        bool smtp;  // the forwarding leg fails; else the check's own
        const char* portVariable;
        unsigned security;
        std::string password;  // of the SMTP login; empty: none
        // Only the beginning is compared, as a server's reply goes on in its own words after the
        // code.
        std::string textStart;
    } cases[] = {
        {"STLS refused", false, "QUILLBOX_TEST_TLS_POP3_PLAIN_PORT", SECURITY_STARTTLS, "", "-ERR"},
        {"implicit TLS to a plain-text port", false, "QUILLBOX_TEST_TLS_POP3_PLAIN_PORT", SECURITY_TLS, "",
         Protocol(platform::kNotTlsDetail)},
        {"an expired certificate", true, "QUILLBOX_TEST_TLS_SMTPS_EXPIRED_PORT", SECURITY_TLS, "",
         platform::TlsFailureText(platform::TlsFailure::Expired, "localhost")},
        {"STARTTLS refused", true, "QUILLBOX_TEST_TLS_SMTP_PLAIN_PORT", SECURITY_STARTTLS, "", "502 5.5.1"},
        {"a wrong SMTP password", true, "QUILLBOX_TEST_TLS_SMTPS_PORT", SECURITY_TLS, "not-" + dlg.m_settings.m_strPass, "535 5.7.8"},
        {"implicit TLS to a plain-text SMTP port", true, "QUILLBOX_TEST_TLS_SMTP_PLAIN_PORT", SECURITY_TLS, "",
         Protocol(platform::kNotTlsDetail)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        dlg.m_settings.m_strLogFile = caseDir.File("quillbox.log");
        dlg.OpenJournal(platform::JournalMode::Fresh);
        // One program serves all the cases, so whatever an earlier case changed is put back first:
        // a POP case leaves another port, mode and fingerprint, an SMTP case leaves forwarding on.
        dlg.m_nLastCount = 0;
        dlg.m_settings.m_nPortPOP = Port("QUILLBOX_TEST_TLS_POP3S_PORT");
        dlg.m_settings.m_nSecurityPOP = SECURITY_TLS;
        dlg.m_settings.m_strFingerprintPOP.clear();
        dlg.m_settings.m_bForward = 0;
        std::string headline = "Unable connect to POP-server localhost on port ";
        if (c.smtp) {
            dlg.m_settings.m_bForward = 1;
            dlg.m_settings.m_strForwardAddress = "refused@mail.test";
            dlg.m_settings.m_strServerSmtp = "localhost";
            dlg.m_settings.m_nPortSmtp = Port(c.portVariable);
            dlg.m_settings.m_nSecuritySmtp = c.security;
            // Pinned, but where the certificate's fault is the point.
            dlg.m_settings.m_strFingerprintSmtp = c.textStart.rfind("TLS failed", 0) == 0 ? "" : goodFingerprint;
            // User and password are emptied together, so a case without a password makes no SMTP
            // login.
            dlg.m_settings.m_strUserSmtp = c.password.empty() ? "" : dlg.m_settings.m_strUser;
            dlg.m_settings.m_strPassSmtp = c.password;
            // Replaces the whole POP headline, while the other branch only appends its port to it.
            headline = "Unable connect to SMTP-server localhost on port " + std::to_string(dlg.m_settings.m_nPortSmtp);
        } else {
            dlg.m_settings.m_nPortPOP = Port(c.portVariable);
            dlg.m_settings.m_nSecurityPOP = c.security;
            // The good fingerprint is pinned, so the CA has no part in how these cases fail.
            dlg.m_settings.m_strFingerprintPOP = goodFingerprint;
            headline += std::to_string(dlg.m_settings.m_nPortPOP);
        }

        dlg.RunCheck();

        // A forwarding failure comes after the mailbox was counted, hence its two messages; a POP
        // failure leaves the 0 set above.
        EXPECT_EQ(dlg.m_nLastCount, c.smtp ? 2 : 0);
        const std::string journal = Journal();
        const std::size_t at = journal.find(headline + "\r\n" + c.textStart);
        ASSERT_NE(at, std::string::npos) << journal;
        const std::size_t end = journal.find("\r\n\r\n", at);
        EXPECT_NE(end, std::string::npos) << journal;  // the block ends with an empty line
        // The search starts past the headline and its line break, at the first character of the
        // failure text. The first line break from there must be the one that opens the closing
        // "\r\n\r\n"; a text of two lines would have an earlier one.
        EXPECT_EQ(journal.find("\r\n", at + headline.size() + 2), end) << "one line of failure text: " << journal;
        // The password sent here is a wrong one, but it is built from the real one and must not
        // show up in the journal either.
        if (!c.password.empty()) {
            EXPECT_EQ(journal.find(c.password), std::string::npos) << journal;
        }
    }
}

}  // namespace
