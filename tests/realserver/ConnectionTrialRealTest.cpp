// "Проверить соединение" against the real Dovecot and Postfix of the tls set, through the
// main window's monitor as the settings pages run it: the right settings, a wrong
// password, a wrong port, TLS on a plain port and a host that does not resolve, for the
// mailbox and for the SMTP server. The wire shows the login and the count and nothing
// more, the maildir stays as it was, no MAIL is sent, and the journal stays empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/TempDir.h"
#include "fakes/TestPrograms.h"
#include "mail/Security.h"
#include "realserver/RealProgram.h"
#include "realserver/RecordingRelay.h"
#include "platform/ProgramRun.h"
#include "servers/Jwt.h"
#include "servers/ScriptedServer.h"
#include "servers/ServerVariables.h"

namespace {

namespace fs = std::filesystem;

// Every file of a maildir by its path, with its bytes: a retrieval that marked a message
// seen would rename it, one that removed it would take it away.
std::map<std::string, std::string> MaildirFiles(const fs::path& maildir)
{
    std::map<std::string, std::string> files;
    for (const char* sub : {"cur", "new"}) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(maildir / sub, error)) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

class ConnectionTrialReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = WhyNoServers("TLS"); !missing.empty())
            GTEST_SKIP() << missing;
        dlg.m_settings.m_strLogFile = dir.File("quillbox.log");
        dlg.OpenJournal(platform::JournalMode::Fresh);
        mailbox.m_strServer = "127.0.0.1";
        mailbox.m_nPortPOP = Port("QUILLBOX_TEST_TLS_POP3_STLS_PORT");
        mailbox.m_nSecurityPOP = SECURITY_STARTTLS;
        mailbox.m_strFingerprintPOP = Variable("QUILLBOX_TEST_TLS_FINGERPRINT_GOOD");
        mailbox.m_strUser = Variable("QUILLBOX_TEST_TLS_USER");
        mailbox.m_strPass = Variable("QUILLBOX_TEST_TLS_PASS");
        mailbox.m_strServerSmtp = "127.0.0.1";
        mailbox.m_nPortSmtp = Port("QUILLBOX_TEST_TLS_SMTP_STARTTLS_PORT");
        mailbox.m_nSecuritySmtp = SECURITY_STARTTLS;
        mailbox.m_strFingerprintSmtp = mailbox.m_strFingerprintPOP;
        mailbox.m_strUserSmtp = mailbox.m_strUser;
        mailbox.m_strPassSmtp = mailbox.m_strPass;
        maildirBefore = MaildirFiles(Variable("QUILLBOX_TEST_TLS_POP3_MAILDIR"));
        ASSERT_FALSE(maildirBefore.empty());
    }

    void TearDown() override
    {
        if (IsSkipped())
            return;
        EXPECT_EQ(MaildirFiles(Variable("QUILLBOX_TEST_TLS_POP3_MAILDIR")), maildirBefore) << "nothing retrieved";
        dlg.CloseJournal();
        EXPECT_EQ(ReadFileBytes(dlg.m_settings.m_strLogFile), "") << "nothing journalled";
        EXPECT_EQ(dlg.RunningChecks(), 0);
        EXPECT_TRUE(app.window.trayCalls.empty()) << "the tray is no trial's";
        EXPECT_TRUE(app.desktop.calls.empty());
    }

    // The trial as a page starts it; the program runs it on a thread of its own, here it
    // runs on the test's.
    TrialReport Try(TrialTarget target)
    {
        std::vector<TrialReport> reports;
        dlg.Monitor().TryConnection(mailbox, target,
                                    [&reports](const TrialReport& report) { reports.push_back(report); });
        EXPECT_EQ(reports.size(), 1u);
        return reports.empty() ? TrialReport{} : reports[0];
    }

    static std::uint16_t ClosedPort()
    {
        ScriptedServer probe;  // a port that was just free
        return probe.Port();
    }

    TempDir dir;
    RealProgram app{true};
    CMainDlg& dlg = app.dlg;
    MailSettings mailbox;
    std::map<std::string, std::string> maildirBefore;
};

bool Begins(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST_F(ConnectionTrialReal, TheRightMailboxSettingsLogInOverStartTlsAndCountTheMailbox)
{
    const TrialReport report = Try(TrialTarget::Mailbox);
    EXPECT_TRUE(report.worked);
    EXPECT_EQ(report.message, "Сервер 127.0.0.1 ответил, вход выполнен. Писем в ящике: 2.\nСвязь зашифрована.");

    mailbox.m_nPortPOP = Port("QUILLBOX_TEST_TLS_POP3S_PORT");
    mailbox.m_nSecurityPOP = SECURITY_TLS;
    EXPECT_TRUE(Try(TrialTarget::Mailbox).worked) << "and over implicit TLS";
}

TEST_F(ConnectionTrialReal, OnThePlainWireTheMailboxHearsTheLoginAndTheCountAndNothingMore)
{
    RecordingRelay relay(Port("QUILLBOX_TEST_TLS_POP3_STLS_PORT"));
    ASSERT_NE(relay.Port(), 0);
    mailbox.m_nPortPOP = relay.Port();
    mailbox.m_nSecurityPOP = SECURITY_NONE;
    const TrialReport report = Try(TrialTarget::Mailbox);
    EXPECT_TRUE(report.worked) << report.message;
    EXPECT_EQ(report.message,
              "Сервер 127.0.0.1 ответил, вход выполнен. Писем в ящике: 2.\n"
              "Связь не зашифрована: сервер на этом компьютере.");
    EXPECT_EQ(relay.Sent(), std::vector<std::string>{"USER test\r\nPASS secret\r\nSTAT\r\n"});
}

TEST_F(ConnectionTrialReal, AWrongPasswordIsRefusedAndSaidSo)
{
    mailbox.m_strPass = "not-the-password";
    const TrialReport report = Try(TrialTarget::Mailbox);
    EXPECT_FALSE(report.worked);
    EXPECT_TRUE(Begins(report.message, "Сервер 127.0.0.1 ответил, но войти не удалось.\n"
                                       "Сервер не принял имя пользователя или пароль.\n\nПодробности: -ERR"))
        << report.message;
    EXPECT_EQ(report.message.find("not-the-password"), std::string::npos);
}

TEST_F(ConnectionTrialReal, AWrongPortFindsNobodyThere)
{
    mailbox.m_nPortPOP = ClosedPort();
    const TrialReport report = Try(TrialTarget::Mailbox);
    EXPECT_FALSE(report.worked);
    EXPECT_TRUE(Begins(report.message, "Не удалось соединиться с сервером 127.0.0.1 на порту " +
                                           std::to_string(mailbox.m_nPortPOP) +
                                           ".\nНа этом порту никто не отвечает: проверьте порт и шифрование.\n\n"
                                           "Подробности: connect() failed with error "))
        << report.message;
}

TEST_F(ConnectionTrialReal, TlsOnAPlainPortIsToldAsNoEncryptedConnection)
{
    mailbox.m_nSecurityPOP = SECURITY_TLS;  // the port speaks plain POP3 and offers STLS
    const TrialReport report = Try(TrialTarget::Mailbox);
    EXPECT_FALSE(report.worked);
    EXPECT_TRUE(Begins(report.message, "Не удалось соединиться с сервером 127.0.0.1 на порту " +
                                           std::to_string(mailbox.m_nPortPOP) +
                                           ".\nЗашифрованная связь не установилась: проверьте шифрование и порт"))
        << report.message;

    mailbox.m_nPortSmtp = Port("QUILLBOX_TEST_TLS_SMTP_STARTTLS_PORT");
    mailbox.m_nSecuritySmtp = SECURITY_TLS;
    const TrialReport smtp = Try(TrialTarget::Smtp);
    EXPECT_FALSE(smtp.worked);
    EXPECT_NE(smtp.message.find("\nЗашифрованная связь не установилась"), std::string::npos) << smtp.message;
}

TEST_F(ConnectionTrialReal, AHostThatDoesNotResolveIsToldAsNoSuchServer)
{
    mailbox.m_strServer = "no-such-host.invalid";
    const TrialReport report = Try(TrialTarget::Mailbox);
    EXPECT_FALSE(report.worked);
    EXPECT_TRUE(Begins(report.message, "Не удалось соединиться с сервером no-such-host.invalid на порту " +
                                           std::to_string(mailbox.m_nPortPOP) +
                                           ".\nСервера с таким именем нет: проверьте, как оно написано.\n\n"
                                           "Подробности: gethostbyname(\"no-such-host.invalid\") failed"))
        << report.message;
}

// (That no mail goes out the plain wire below shows: the SMTP maildir is every test's.)
TEST_F(ConnectionTrialReal, TheSmtpServerTakesTheLoginOverStartTlsOrRefusesAWrongPassword)
{
    const TrialReport report = Try(TrialTarget::Smtp);
    EXPECT_TRUE(report.worked) << report.message;
    EXPECT_EQ(report.message, "SMTP-сервер 127.0.0.1 ответил и принял вход.\nСвязь зашифрована.");

    mailbox.m_strPassSmtp = "not-the-password";
    const TrialReport refused = Try(TrialTarget::Smtp);
    EXPECT_FALSE(refused.worked);
    EXPECT_TRUE(Begins(refused.message, "Сервер 127.0.0.1 ответил, но войти не удалось.\n"
                                        "Сервер не принял имя пользователя или пароль.\n\nПодробности: 535"))
        << refused.message;

    mailbox.m_nPortSmtp = ClosedPort();
    EXPECT_NE(Try(TrialTarget::Smtp).message.find("\nНа этом порту никто не отвечает"), std::string::npos);
}

// On a port without TLS whose AUTH a loopback client may use in the clear, the wire shows
// the greeting's answer and the login, and no transaction.
TEST_F(ConnectionTrialReal, OnThePlainWireTheSmtpServerHearsEhloAndAuthAndNoMail)
{
    RecordingRelay relay(Port("QUILLBOX_TEST_TLS_SMTP_PLAIN_PORT"));
    ASSERT_NE(relay.Port(), 0);
    mailbox.m_nPortSmtp = relay.Port();
    mailbox.m_nSecuritySmtp = SECURITY_NONE;
    const TrialReport report = Try(TrialTarget::Smtp);
    EXPECT_TRUE(report.worked) << report.message;
    const std::vector<std::string> sent = relay.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(Begins(sent[0], "EHLO Quillbox\r\nAUTH PLAIN ")) << sent[0];
    EXPECT_EQ(sent[0].find("MAIL FROM"), std::string::npos) << sent[0];
    EXPECT_EQ(std::count(sent[0].begin(), sent[0].end(), '\n'), 2) << sent[0];
}

}  // namespace

namespace {

// The same trial signing in with OAuth2, at the oauth set's Dovecot and Postfix (JWTs of
// a key of the run): a token command's fresh token taken by both servers, and a command
// that fails told as no token. The trial signs in as a check does.
class ConnectionTrialOAuthReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = WhyNoServers("OAUTH"); !missing.empty())
            GTEST_SKIP() << missing;
        const std::string host = Variable("QUILLBOX_TEST_OAUTH_HOST");
        const std::string user = Variable("QUILLBOX_TEST_OAUTH_USER");
        const std::string command = "\"" + TestProgramPath("quillbox_token_helper") + "\" counter \"" +
                                    dir.File("ran") + "\" " + FreshJwt(Variable("QUILLBOX_TEST_OAUTH_KEY"), user) +
                                    " " + FreshJwt(Variable("QUILLBOX_TEST_OAUTH_KEY"), user);
        settings.m_strServer = host;
        settings.m_nPortPOP = Port("QUILLBOX_TEST_OAUTH_POP3_PORT");
        settings.m_strUser = user;
        settings.m_nSignInPOP = SIGN_IN_TOKEN_COMMAND;
        settings.m_strTokenCommandPOP = command;
        settings.m_strServerSmtp = host;
        settings.m_nPortSmtp = Port("QUILLBOX_TEST_OAUTH_SMTP_PORT");
        settings.m_strUserSmtp = user;
        settings.m_nSignInSmtp = SIGN_IN_TOKEN_COMMAND;
        settings.m_strTokenCommandSmtp = command;
        services.runProgram = platform::CreateProgramRun;
    }
    // A check of the settings tried, as the monitor makes it for a trial.
    TrialReport Try(TrialTarget target)
    {
        CMailboxCheck check(settings, MailboxState{}, journal, services);
        return ReportOf(target, settings, target == TrialTarget::Mailbox ? check.TryMailbox() : check.TrySmtp());
    }

    TempDir dir;
    FakeClock clock;
    std::shared_ptr<CJournal> journal = std::make_shared<CJournal>(clock, platform::SystemFiles());
    MailSettings settings;
    CheckServices services{platform::CreateTcpConnection, {}};
};

}  // namespace

TEST_F(ConnectionTrialOAuthReal, ATokenCommandsTokenSignsInToTheMailboxAndTheSmtpServer)
{
    const TrialReport mailbox = Try(TrialTarget::Mailbox);
    EXPECT_TRUE(mailbox.worked) << mailbox.message;
    EXPECT_EQ(mailbox.message.rfind("Сервер " + settings.m_strServer + " ответил, вход выполнен. Писем в ящике: ", 0), 0u)
        << mailbox.message;
    const TrialReport smtp = Try(TrialTarget::Smtp);
    EXPECT_TRUE(smtp.worked) << smtp.message;
    EXPECT_EQ(smtp.message.rfind("SMTP-сервер " + settings.m_strServerSmtp + " ответил и принял вход.", 0), 0u)
        << smtp.message;
    EXPECT_FALSE(journal->IsOpen());
}

TEST_F(ConnectionTrialOAuthReal, ACommandThatFailsIsToldAsNoToken)
{
    settings.m_strTokenCommandPOP =
        "\"" + TestProgramPath("quillbox_token_helper") + "\" fail 3 \"no account named test\" --secret=hunter2";
    const TrialReport report = Try(TrialTarget::Mailbox);
    EXPECT_FALSE(report.worked);
    EXPECT_NE(report.message.find("\nТокен для входа получить не удалось.\n\nПодробности: "), std::string::npos)
        << report.message;
    EXPECT_NE(report.message.find("no account named test"), std::string::npos) << report.message;
    EXPECT_EQ(report.message.find("hunter2"), std::string::npos) << report.message;
}
