// One check of a mailbox on its own: what it finds, what it writes to the journal, what
// it sends, and a check cancelled while its server is silent.
#include "check/MailboxCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fakes/FakeClock.h"
#include "fakes/FakeNetwork.h"
#include "fakes/FakePopServer.h"
#include "fakes/FakeSmtpServer.h"
#include "fakes/FakeTls.h"
#include "fakes/PeerElsewhere.h"
#include "fakes/PrintFailureKind.h"
#include "fakes/TempDir.h"
#include "mail/Security.h"
#include "mail/Session.h"
#include "servers/ScriptedServer.h"
#include "text/Texts.h"

namespace {

const std::string kStamp = "01.03.2003 09:05:03 ";

std::string PlainPasswordBlock(const std::string& server = "pop.example.org")
{
    return kStamp + "The password for user went to POP-server " + server +
           " unencrypted\r\nEncryption is set to none; STARTTLS or SSL/TLS would protect it\r\n\r\n";
}

class MailboxCheckTest : public ::testing::Test {
protected:
    MailboxCheckTest()
    {
        network.Listen("pop.example.org", 110, pop.Factory());
        settings.m_strServer = "pop.example.org";
        settings.m_nPortPOP = 110;
        settings.m_strUser = pop.user;
        settings.m_strPass = pop.pass;
        platform::FileError error;
        journal->Open(path, platform::JournalMode::Fresh, error);
    }

    // A check of the fixture's run: what the run's checks keep, they share.
    CheckResult Check(int lastCount, std::vector<int>* told = nullptr)
    {
        return CMailboxCheck(settings, MailboxState{lastCount}, journal, services, run).Run([told](const CheckResult& soFar) {
            if (told != nullptr)
                told->push_back(soFar.count);
        });
    }

    std::string Journal()
    {
        journal->Close();
        const std::string bytes = ReadFileBytes(path);
        platform::FileError error;
        journal->Open(path, platform::JournalMode::Append, error);
        return bytes;
    }

    TempDir dir;
    std::string path = dir.File("quillbox.log");
    FakeClock clock;
    FakePopServer pop;
    FakeNetwork network;
    std::shared_ptr<CJournal> journal = std::make_shared<CJournal>(clock, platform::SystemFiles());
    MailSettings settings;
    CheckServices services{network.Factory(), {}};
    std::shared_ptr<CheckRunMemory> run = std::make_shared<CheckRunMemory>();
};

}  // namespace

TEST_F(MailboxCheckTest, TheOutcomeFollowsTheCountAndTheLastOne)
{
    const struct {
        const char* what;
        int count, last;
        CheckOutcome outcome;
        std::string journal;
        bool told;
    } cases[] = {
        {"first mail", 3, 0, CheckOutcome::Changed, "3", true},
        {"more mail", 5, 3, CheckOutcome::Changed, "2", true},
        {"a fall shows as it is", 2, 5, CheckOutcome::Changed, "-3", true},
        {"the same count", 3, 3, CheckOutcome::Unchanged, "", false},
        {"an empty mailbox", 0, 4, CheckOutcome::Empty, "", false},
        {"empty again", 0, 0, CheckOutcome::Empty, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pop.SetMessageCount(c.count);
        const std::size_t sent = pop.transcript.size();
        const std::string before = Journal();
        std::vector<int> told;
        const CheckResult result = Check(c.last, &told);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.count, c.count);
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(told, c.told ? std::vector<int>{c.count} : std::vector<int>{});
        const std::string block =
            c.journal.empty() ? "" : StoredText(kStamp + "Получена новая почта (" + c.journal + ")\r\n\r\n");
        // The first check of the run says that the password went unencrypted; no later one.
        EXPECT_EQ(Journal(), before + (before.empty() ? PlainPasswordBlock() : "") + block);
        // It only reads: log in and count, never QUIT, DELE or RSET.
        EXPECT_EQ(pop.transcript.substr(sent), "USER user\r\nPASS secret\r\nSTAT\r\n");
    }
}

TEST_F(MailboxCheckTest, FailuresCarryTheSessionsTextIntoTheResultAndTheJournal)
{
    pop.reachable = false;
    settings.m_nPortPOP = 110;
    CheckResult result = Check(2);
    EXPECT_EQ(result.outcome, CheckOutcome::NotConnected);
    EXPECT_EQ(result.failure, "connect() failed with error " + std::to_string(pop.refusedError));
    std::string journal = kStamp + "Unable connect to POP-server pop.example.org on port 110\r\n" + result.failure +
                          "\r\n\r\n";
    EXPECT_EQ(Journal(), journal);

    pop.reachable = true;
    settings.m_strPass = "Wrong-Pa55";
    result = Check(2);
    EXPECT_EQ(result.outcome, CheckOutcome::NotLoggedIn);
    EXPECT_EQ(result.failure, "-ERR [AUTH] Authentication failed.");
    // The password went, and was refused: the journal says both.
    journal += PlainPasswordBlock() + kStamp + "Unable login to POP-server as user\r\n-ERR [AUTH] Authentication failed.\r\n\r\n";
    EXPECT_EQ(Journal(), journal);
    EXPECT_EQ(journal.find("Wrong-Pa55"), std::string::npos);
}

// A connection that reaches one port of the loopback whatever host and port it is asked
// for: a mailbox's settings stay the same while each check meets a scripted server of its own.
class ToPort final : public platform::Connection {
public:
    ToPort(std::unique_ptr<platform::Connection> inner, std::uint16_t port) : m_inner(std::move(inner)), m_port(port) {}
    platform::ConnectResult Connect(const std::string&, std::uint16_t, int timeoutMs) override
    {
        return m_inner->Connect("127.0.0.1", m_port, timeoutMs);
    }
    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        return m_inner->SendAll(data, length, timeoutMs);
    }
    long Receive(char* buffer, std::size_t room, int timeoutMs) override { return m_inner->Receive(buffer, room, timeoutMs); }
    void Close() override { m_inner->Close(); }
    bool IsOpen() const override { return m_inner->IsOpen(); }
    int LastError() const override { return m_inner->LastError(); }
    platform::FailureCause LastFailureCause() const override { return m_inner->LastFailureCause(); }
    std::string PeerAddress() const override { return m_inner->PeerAddress(); }

private:
    std::unique_ptr<platform::Connection> m_inner;
    std::uint16_t m_port;
};

// Said where the password crossed the network in plain text, and only there: not to
// this machine's loopback, not inside TLS; once a run for each mailbox, whatever the checks.
TEST(MailboxCheckPlainPassword, IsReportedOnceARunAndMailboxWhereItLeftTheMachineUnencrypted)
{
    const struct {
        const char* what;
        unsigned security;
        bool elsewhere;  // the peer is not the loopback
        bool reported;
    } cases[] = {
        {"plain to a server elsewhere", SECURITY_NONE, true, true},
        {"plain to the loopback", SECURITY_NONE, false, false},
        {"TLS to a server elsewhere", SECURITY_TLS, true, false},
        {"STLS to a server elsewhere", SECURITY_STARTTLS, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock clock;
        TempDir dir;
        FakeTls tls;
        auto journal = std::make_shared<CJournal>(clock, platform::SystemFiles());
        platform::FileError error;
        ASSERT_TRUE(journal->Open(dir.File("quillbox.log"), platform::JournalMode::Fresh, error));
        auto run = std::make_shared<CheckRunMemory>();
        // Two checks of one mailbox, then one of another on the same server.
        for (const char* user : {"user", "user", "other"}) {
            ScriptedServer server;
            server.Send("+OK ready\r\n");
            if (c.security == SECURITY_STARTTLS)
                server.ReadLine().Send("+OK begin TLS\r\n");
            if (c.security != SECURITY_NONE)
                server.ReadLine();  // the handshake's marker
            server.ReadLine().Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK 0 0\r\n");
            server.Start();
            MailSettings settings;
            settings.m_strServer = "pop.example.org";
            settings.m_nPortPOP = 110;
            settings.m_strUser = user;
            settings.m_strPass = "secret";
            settings.m_nSecurityPOP = c.security;
            const bool elsewhere = c.elsewhere;
            const std::uint16_t port = server.Port();
            CheckServices services{[elsewhere, port]() -> std::unique_ptr<platform::Connection> {
                                       auto reaching = std::make_unique<ToPort>(platform::CreateTcpConnection(), port);
                                       if (elsewhere)
                                           return std::make_unique<PeerElsewhere>(std::move(reaching));
                                       return reaching;
                                   },
                                   tls.Factory()};
            EXPECT_EQ(CMailboxCheck(settings, MailboxState{}, journal, services, run).Run(nullptr).outcome,
                      CheckOutcome::Empty);
        }
        journal->Close();
        const std::string other = kStamp + "The password for other went to POP-server pop.example.org unencrypted\r\n"
                                           "Encryption is set to none; STARTTLS or SSL/TLS would protect it\r\n\r\n";
        EXPECT_EQ(ReadFileBytes(dir.File("quillbox.log")), c.reported ? PlainPasswordBlock() + other : "");
    }
}

// The journal is written in the program's language: an English program's lines are
// English, counts in their plural form. (In Russian they are the lines above.)
TEST_F(MailboxCheckTest, AnEnglishProgramWritesAnEnglishJournal)
{
    struct English {
        English() { SetProgramLanguage(Language::English); }
        ~English() { SetProgramLanguage(Language::Russian); }
    } english;
    FakeSmtpServer smtp;
    network.Listen("smtp.example.org", 25, smtp.Factory());
    settings.m_strServerSmtp = "smtp.example.org";
    settings.m_nPortSmtp = 25;
    settings.m_bForward = 1;
    settings.m_strForwardAddress = "forward@mail.test";
    settings.m_bPager = 1;
    settings.m_strPagerAddress = "pager@mail.test";
    settings.m_strPagerId = "5551234";
    pop.SetMessageCount(3);
    pop.unretrievable = {3};
    smtp.refused = {"forward@mail.test"};

    Check(1);
    std::string expected = kStamp + "The password for user went to POP3 server pop.example.org unencrypted\r\n"
                                    "Encryption is set to none; STARTTLS or SSL/TLS would protect it\r\n\r\n" +
                           kStamp + "2 new messages\r\n\r\n" +
                           kStamp + "Message 2 sent to pager@mail.test with Subject:5551234\r\n\r\n" +
                           kStamp + "Forwarding message 2 failed\r\n550 5.1.1 no such user\r\n\r\n" +
                           kStamp + "Retrieving message 3 failed\r\n-ERR message is locked\r\n" +
                           kStamp + "Message 3 sent to pager@mail.test with Subject:5551234\r\n\r\n" +
                           kStamp + "Retrieving message 3 failed\r\n-ERR message is locked\r\n" +
                           kStamp + "Forwarding message 3 failed\r\n550 5.1.1 no such user\r\n\r\n";
    EXPECT_EQ(Journal(), expected);

    // What keeps a check from the mail, or the mail from its forwarding.
    smtp.reachable = false;
    pop.SetMessageCount(4);
    Check(3);
    // The failure text ends with a line feed of its own.
    expected += kStamp + "1 new message\r\n\r\n" + kStamp +
                "Cannot connect to SMTP server smtp.example.org on port 25\r\nconnect() failed with error " +
                std::to_string(smtp.refusedError) + "\r\n\r\n\r\n";
    settings.m_strPass = "Wrong-Pa55";
    Check(4);
    expected += kStamp + "Cannot log in to the POP3 server as user\r\n-ERR [AUTH] Authentication failed.\r\n\r\n";
    pop.reachable = false;
    Check(4);
    expected += kStamp + "Cannot connect to POP3 server pop.example.org on port 110\r\nconnect() failed with error " +
                std::to_string(pop.refusedError) + "\r\n\r\n";
    EXPECT_EQ(Journal(), expected);
}

TEST_F(MailboxCheckTest, WithoutAConnectionItFailsWithAClearText)
{
    services.connect = nullptr;
    const CheckResult result = Check(0);
    EXPECT_EQ(result.outcome, CheckOutcome::NotConnected);
    EXPECT_EQ(result.failure, NO_CONNECTION_TEXT);
}

// A server that takes the connection and never answers: the check waits for its greeting
// until another thread cancels it, and then returns at once.
TEST(MailboxCheckCancel, ACancelledCheckReturnsAtOnceFromASilentServer)
{
    ScriptedServer silent;
    silent.Stall();
    silent.Start();
    FakeClock clock;
    auto journal = std::make_shared<CJournal>(clock, platform::SystemFiles());
    MailSettings settings;
    settings.m_strServer = "127.0.0.1";
    settings.m_nPortPOP = silent.Port();
    settings.m_strUser = "user";
    settings.m_strPass = "secret";
    CMailboxCheck check(settings, MailboxState{}, journal, CheckServices{platform::CreateTcpConnection, {}});

    std::thread canceller([&check] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        check.Cancel();
    });
    const auto begin = std::chrono::steady_clock::now();
    const CheckResult result = check.Run(nullptr);
    const auto took = std::chrono::steady_clock::now() - begin;
    canceller.join();

    EXPECT_EQ(result.outcome, CheckOutcome::NotConnected);
    EXPECT_EQ(result.failureKind, FailureKind::Cancelled);
    EXPECT_LT(took, std::chrono::seconds(10)) << "the session's own time-out is a minute";

    // Once cancelled, a check makes no further connection.
    const CheckResult again = check.Run(nullptr);
    EXPECT_EQ(again.outcome, CheckOutcome::NotConnected);
    EXPECT_EQ(again.failureKind, FailureKind::Cancelled);
}
