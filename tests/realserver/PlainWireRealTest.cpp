// With the security settings left at their defaults, a whole check with its forwarding
// pass sends exactly the bytes it sent before encryption existed, even to servers that
// offer STLS and STARTTLS (the tls set of scripts/servers): the client's side of both sessions,
// through relays that record it, against the session recorded then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainDlg.h"
#include "fakes/TempDir.h"
#include "realserver/RealProgram.h"
#include "realserver/RecordingRelay.h"
#include "servers/ServerVariables.h"

namespace {

// The client's bytes of the check recorded before encryption existed: the two fixture
// messages of the TLS servers' mailbox, forwarded to recorded@mail.test.
const char kRecordedPop3[] =
    "USER test\r\n"
    "PASS secret\r\n"
    "STAT\r\n"
    "LIST 1\r\n"
    "RETR 1\r\n"
    "LIST 2\r\n"
    "RETR 2\r\n";
const char kRecordedSmtp[] =
    "HELO Quillbox\r\n"
    "MAIL FROM:<quillbox@localhost>\r\n"
    "RCPT TO:<recorded@mail.test>\r\n"
    "DATA\r\n"
    "From: Sender <sender@mail.test>\r\n"
    "To: test@mail.test\r\n"
    "Subject: over TLS\r\n"
    "\r\n"
    "The first message.\r\n"
    "\r\n.\r\n"
    "MAIL FROM:<quillbox@localhost>\r\n"
    "RCPT TO:<recorded@mail.test>\r\n"
    "DATA\r\n"
    "From: Sender <sender@mail.test>\r\n"
    "To: test@mail.test\r\n"
    "Subject: dots\r\n"
    "\r\n"
    "..leading dot\r\n"
    "The second message.\r\n"
    "\r\n.\r\n";

TEST(PlainWireReal, DefaultSettingsSendTheRecordedBytes)
{
    if (const std::string missing = WhyNoServers("TLS"); !missing.empty())
        GTEST_SKIP() << missing;
    RecordingRelay pop3(Port("QUILLBOX_TEST_TLS_POP3_STLS_PORT"));
    RecordingRelay smtp(Port("QUILLBOX_TEST_TLS_SMTP_STARTTLS_PORT"));
    ASSERT_NE(pop3.Port(), 0);
    ASSERT_NE(smtp.Port(), 0);

    TempDir dir;
    RealProgram app{true};
    CMainDlg& dlg = app.dlg;
    dlg.m_settings.m_strServer = "127.0.0.1";
    dlg.m_settings.m_nPortPOP = pop3.Port();
    dlg.m_settings.m_strUser = Variable("QUILLBOX_TEST_TLS_USER");
    dlg.m_settings.m_strPass = Variable("QUILLBOX_TEST_TLS_PASS");
    dlg.m_settings.m_strServerSmtp = "127.0.0.1";
    dlg.m_settings.m_nPortSmtp = smtp.Port();
    dlg.m_settings.m_bForward = 1;
    dlg.m_settings.m_strForwardAddress = "recorded@mail.test";
    dlg.m_settings.m_strLogFile = dir.File("quillbox.log");
    dlg.OpenJournal(platform::JournalMode::Fresh);

    dlg.RunCheck();

    EXPECT_EQ(dlg.m_nLastCount, 2);
    dlg.CloseJournal();
    const std::string journal = ReadFileBytes(dlg.m_settings.m_strLogFile);
    EXPECT_EQ(journal.find("failed"), std::string::npos) << journal;
    EXPECT_EQ(pop3.Sent(), std::vector<std::string>{kRecordedPop3});
    EXPECT_EQ(smtp.Sent(), std::vector<std::string>{kRecordedSmtp});
}

}  // namespace
