// A trial of a connection's settings against servers in memory: what it says to each
// server (the login and the count, never a listing, a retrieval or a mail), what it
// reports by the kind of a failure, that the session maker handed in is the one it talks
// through, and that it writes no journal.
#include <gtest/gtest.h>

#include <string>

#include "check/ConnectionTrial.h"
#include "check/FakeServersCheck.h"
#include "check/SessionMakers.h"
#include "fakes/PrintFailureKind.h"

namespace {

// Runs the trial calls of CMailboxCheck against the fixture's fake servers and compares the
// TrialResult, what the servers recorded and the journal's bytes. Mailbox() and Smtp() build a new
// check at each call from the current settings and services, so a test changes those, or a fake
// server, before it calls them. Several tests pass the result on to ReportOf, which makes the
// Russian message from the target, the settings and the result. The ConnectionTrialReport tests
// need no server: they fill in a TrialResult by hand and look at the message alone.
class ConnectionTrialTest : public FakeServersCheck {
protected:
    // A check of the settings tried, as the monitor makes it for a trial.
    TrialResult Mailbox() { return CMailboxCheck(settings, state, journal, services).TryMailbox(); }
    TrialResult Smtp() { return CMailboxCheck(settings, state, journal, services).TrySmtp(); }
    std::string Journal()
    {
        // This ends the journal for the rest of the test, so it is called only after the trials
        // are done.
        journal->Close();
        return ReadFileBytes(journalPath);
    }
};

}  // namespace

TEST_F(ConnectionTrialTest, ARightMailboxIsLoggedInToAndCountedAndNothingMore)
{
    // A count of three can reach the result only through the reply to STAT, since no listing is
    // asked for.
    pop.SetMessageCount(3);
    const TrialResult result = Mailbox();
    EXPECT_TRUE(result.connected);
    EXPECT_TRUE(result.loggedIn);
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(result.kind, FailureKind::None);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(pop.transcript, "USER user\r\nPASS secret\r\nSTAT\r\n");  // no LIST, RETR, UIDL, TOP or QUIT
    // The login and the count share one connection; a second one would show here even if the
    // joined transcript looked right.
    EXPECT_EQ(pop.conversations, 1);
    EXPECT_EQ(Journal(), "");
    EXPECT_TRUE(files.stateFiles.empty()) << "no seen store is read or written";
}

TEST_F(ConnectionTrialTest, AWrongPasswordIsAnsweredAndTheTrialSaysTheServerRefusedTheLogin)
{
    settings.m_strPass = "wrong";
    const TrialResult result = Mailbox();
    EXPECT_TRUE(result.connected);
    EXPECT_FALSE(result.loggedIn);
    EXPECT_EQ(result.kind, FailureKind::LoginRefused);
    // The conversation stops at the refused PASS: no STAT follows a failed login.
    EXPECT_EQ(pop.transcript, "USER user\r\nPASS wrong\r\n");
    const TrialReport report = ReportOf(TrialTarget::Mailbox, settings, result);
    EXPECT_FALSE(report.worked);
    // rfind with position 0 can match only at the start, so this means "begins with". What follows
    // the prefix is the server's own reply, which the test leaves open.
    EXPECT_EQ(report.message.rfind("Сервер pop.test ответил, но войти не удалось.\n"
                                   "Сервер не принял имя пользователя или пароль.\n\nПодробности: ",
                                   0),
              0u)
        << report.message;
    // The search covers the details too, so the fake server's refusal must not contain the word
    // "wrong" itself.
    EXPECT_EQ(report.message.find("wrong"), std::string::npos) << "never the password";
    EXPECT_EQ(Journal(), "");
}

TEST_F(ConnectionTrialTest, AServerThatIsNotThereIsReportedAsNoConnection)
{
    pop.reachable = false;
    const TrialResult result = Mailbox();
    EXPECT_FALSE(result.connected);
    EXPECT_EQ(result.kind, FailureKind::Connect);
    const TrialReport report = ReportOf(TrialTarget::Mailbox, settings, result);
    // The prefix stops before the error number, so the test does not depend on its value.
    EXPECT_EQ(report.message.rfind("Не удалось соединиться с сервером pop.test на порту 110.\n"
                                   "На этом порту никто не отвечает: проверьте порт и шифрование.\n\n"
                                   "Подробности: connect() failed with error ",
                                   0),
              0u)
        << report.message;
    EXPECT_NE(report.message.back(), '\n') << "the session's closing line end is dropped";
    EXPECT_EQ(Journal(), "");
}

// The trial talks through the maker a check would: whatever protocol and sign-in the
// check has, the trial has.
TEST_F(ConnectionTrialTest, TheMailboxIsTriedThroughTheSessionMakerOfTheCheck)
{
    int made = 0;
    // The maker counts its calls and hands over to MakePopSession, so the trial still logs in to
    // the fake server. It holds a reference to the local counter and must not be called after this
    // test ends.
    services.session = [&made](std::unique_ptr<platform::Connection> connection, const platform::TlsFactory& secure,
                               const MailSettings& mailbox) {
        ++made;
        return MakePopSession(std::move(connection), secure, mailbox);
    };
    EXPECT_TRUE(Mailbox().loggedIn);
    EXPECT_EQ(made, 1);

    // An empty maker does not fall back to a POP3 session: the trial ends unconnected, with a kind
    // of its own that differs from the Connect of a server that does not answer.
    services.session = nullptr;
    const TrialResult none = Mailbox();
    EXPECT_FALSE(none.connected);
    EXPECT_EQ(none.kind, FailureKind::NoConnection);
}

TEST_F(ConnectionTrialTest, TheSmtpServerIsGreetedAndSentNoMail)
{
    const TrialResult result = Smtp();
    EXPECT_TRUE(result.connected);
    // The fixture sets no SMTP user, yet loggedIn is true: with no login to make, a greeted server
    // counts as success. loginSet tells this case apart, and the message then says that no login
    // is set.
    EXPECT_TRUE(result.loggedIn);
    EXPECT_FALSE(result.loginSet);
    EXPECT_EQ(smtp.conversations, 1);
    EXPECT_TRUE(smtp.accepted.empty());
    // Both servers are reachable in the fixture, so this shows that an SMTP trial leaves the
    // mailbox alone.
    EXPECT_EQ(pop.conversations, 0);
    const TrialReport report = ReportOf(TrialTarget::Smtp, settings, result);
    EXPECT_TRUE(report.worked);
    EXPECT_EQ(report.message, "SMTP-сервер smtp.test ответил; вход не задан.");
}

// A login is never sent over an unencrypted connection to another machine: the trial
// says so rather than trying it.
TEST_F(ConnectionTrialTest, AnSmtpLoginHeldBackFromAPlainConnectionIsToldAsSuch)
{
    settings.m_strUserSmtp = "ivan";
    settings.m_strPassSmtp = "secret";
    const TrialResult result = Smtp();
    // The server was reached and only the login was held back, so the report takes the "answered,
    // but login failed" form rather than the "could not connect" one.
    EXPECT_TRUE(result.connected);
    EXPECT_FALSE(result.loggedIn);
    EXPECT_EQ(result.kind, FailureKind::Insecure);
    const TrialReport report = ReportOf(TrialTarget::Smtp, settings, result);
    EXPECT_EQ(report.message.rfind("Сервер smtp.test ответил, но войти не удалось.\n"
                                   "Имя и пароль не отправлены по незашифрованной связи: выберите шифрование.",
                                   0),
              0u)
        << report.message;
    EXPECT_TRUE(smtp.accepted.empty());
}

// What the message box says, by the kind of a failure and not by its words.
TEST(ConnectionTrialReport, TellsWhatWorkedOrWhatFailedAndWhyByTheKind)
{
    MailSettings settings;
    settings.m_strServer = "pop.example.org";
    settings.m_nPortPOP = 995;
    // The loopback address matters: the unencrypted SMTP row expects the words for a server on
    // this computer, not a warning about the password.
    settings.m_strServerSmtp = "127.0.0.1";
    settings.m_nPortSmtp = 587;
    // The results are filled in by position, so a member added or moved in TrialResult shifts
    // every row. The fifth value is true only in the row whose message calls the link encrypted,
    // the sixth only in the row that says the password crossed the network in clear text.
    const struct {
        TrialTarget target;
        TrialResult result;
        const char* message;
    } cases[] = {
        {TrialTarget::Mailbox, {true, true, 1, true, true, false, "", FailureKind::None},
         "Сервер pop.example.org ответил, вход выполнен. Писем в ящике: 1.\nСвязь зашифрована."},
        {TrialTarget::Mailbox, {true, true, 0, true, false, true, "", FailureKind::None},
         "Сервер pop.example.org ответил, вход выполнен. Писем в ящике: 0.\n"
         "Связь не зашифрована: пароль прошёл по сети открытым текстом."},
        {TrialTarget::Smtp, {true, true, 0, true, false, false, "", FailureKind::None},
         "SMTP-сервер 127.0.0.1 ответил и принял вход.\nСвязь не зашифрована: сервер на этом компьютере."},
        {TrialTarget::Mailbox,
         {false, false, 0, true, false, false, "gethostbyname(\"pop.example.org\") failed with error -2",
          FailureKind::Resolve},
         "Не удалось соединиться с сервером pop.example.org на порту 995.\n"
         "Сервера с таким именем нет: проверьте, как оно написано.\n\n"
         "Подробности: gethostbyname(\"pop.example.org\") failed with error -2"},
        {TrialTarget::Mailbox, {false, false, 0, true, false, false, "TLS failed: no", FailureKind::Tls},
         "Не удалось соединиться с сервером pop.example.org на порту 995.\n"
         "Зашифрованная связь не установилась: проверьте шифрование и порт, а если они верны, сертификат "
         "сервера.\n\nПодробности: TLS failed: no"},
        {TrialTarget::Smtp,
         {false, false, 0, true, false, false, "recv() is failed with WinSock error #110", FailureKind::TimedOut},
         "Не удалось соединиться с сервером 127.0.0.1 на порту 587.\nСервер не ответил вовремя.\n\n"
         "Подробности: recv() is failed with WinSock error #110"},
        {TrialTarget::Mailbox, {true, false, 0, true, false, false, "-ERR nope", FailureKind::Protocol},
         "Сервер pop.example.org ответил, но войти не удалось.\n"
         "Ответ не похож на ответ почтового сервера: проверьте порт и шифрование.\n\nПодробности: -ERR nope"},
        // a kind with no words of its own: the session's text alone
        {TrialTarget::Mailbox, {false, false, 0, true, false, false, "The security setting 7", FailureKind::BadSetting},
         "Не удалось соединиться с сервером pop.example.org на порту 995.\n\nПодробности: The security setting 7"},
    };
    for (const auto& c : cases) {
        const TrialReport report = ReportOf(c.target, settings, c.result);
        EXPECT_EQ(report.message, c.message);
        // Being connected is not enough: the row with "-ERR nope" has connected true and loggedIn
        // false, and must not count as worked.
        EXPECT_EQ(report.worked, c.result.loggedIn);
    }
}

TEST(ConnectionTrialReport, AServersLongReplyIsCutInTheDetails)
{
    MailSettings settings;
    settings.m_strServer = "pop.example.org";
    TrialResult result;
    // A connected result gets the message that names no port, so the settings here need only the
    // server's name.
    result.connected = true;
    result.kind = FailureKind::Refused;
    result.failure = "-ERR " + std::string(4000, 'x') + "\r\n";
    const TrialReport report = ReportOf(TrialTarget::Mailbox, settings, result);
    // The limit holds for the whole message, Russian text included, and size() counts bytes, not
    // letters. The reply alone is 4007 bytes, so it cannot have gone in whole.
    EXPECT_LT(report.message.size(), 600u);
    // The beginning of the reply survives the cut, where the server's status stands.
    EXPECT_NE(report.message.find("-ERR xxx"), std::string::npos);
}
