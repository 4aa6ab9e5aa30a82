// The service without a desktop over fakes: what it logs (each journal block in one line
// with its mailbox's name, each error as it comes and goes), the mailboxes it starts
// with, the timers, reading the profile again with every mailbox's state kept, and the
// stop.
#include "shell/service/Service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeNetwork.h"
#include "fakes/FakePopServer.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSmtpServer.h"
#include "fakes/TempDir.h"
#include "shell/service/ExitCodes.h"
#include "shell/service/FakeServiceLoop.h"
#include "text/Texts.h"

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Each of these names is tied to one fake server in the constructor. The log lines expected below
// spell the names out in full, so changing one here breaks those strings.
constexpr const char* kFirstHost = "pop.first.example";
constexpr const char* kSecondHost = "pop.second.example";
constexpr const char* kSmtpHost = "smtp.example";
// The settings themselves come from the FakeProfile in memory. This path is handed to the service
// beside it and is expected back in the message that no mailbox is set up.
constexpr const char* kProfilePath = "/home/user/.config/Ferrowind/quillbox.conf";

// The service over a fake network, profile, clock and loop, with its log gathered in m_log. A test
// fills the profile with the Put helpers, calls Start, then runs the loop's posted work by hand,
// so nothing waits for real time to pass.
class ServiceTest : public ::testing::Test {
public:
    // The members, service among them, are already built when this body runs. That is in time
    // because the servers, the language and the journal's path matter from Start on, which the
    // tests call later.
    ServiceTest()
    {
        SetProgramLanguage(Language::English);
        network.Listen(kFirstHost, 110, first.Factory());
        network.Listen(kSecondHost, 110, second.Factory());
        network.Listen(kSmtpHost, 25, smtp.Factory());
        // The journal is a real file in the temporary folder, which lets the tests look for it on
        // disk and read its bytes.
        files.defaultJournalPath = dir.File("quillbox.log");
        // Both passwords contain the word "secret", as does the wrong one used below, so one
        // search of a log line finds any of them.
        first.pass = "first secret";
        second.pass = "second secret";
    }
    // The language is a setting of the whole program, so it is put back for the tests that run
    // after this one.
    ~ServiceTest() override { SetProgramLanguage(Language::Russian); }

    // Adds the entry or replaces the one there. Value holds one of several types, which is why
    // callers write std::string or std::uint32_t out instead of passing a bare literal. After
    // Start, a changed setting needs a Reload to reach the service.
    void Put(const std::string& section, const std::string& key, FakeProfile::Value value)
    {
        profile.values[{section, key}] = std::move(value);
    }
    // The first mailbox, checked every minute, counting its messages.
    void PutFirst()
    {
        Put("Setting", "server", std::string(kFirstHost));
        Put("Setting", "user", first.user);
        // The profile holds the protected form of a password, and the service unprotects it with
        // the same secrets object. The result is dereferenced unchecked, so protection has to be
        // available here.
        Put("Setting", "pass", *secrets.Protect(first.pass));
        Put("Setting", "timeout", std::uint32_t{60000});
    }
    // The default of 500 ms lies below the service's shortest interval on purpose: its timer is
    // expected at SERVICE_MIN_INTERVAL_MS instead. Sections filled by this helper share one server
    // and the name Second, which then begins their log lines.
    void PutSecond(const std::string& section, std::uint32_t timeout = 500)
    {
        Put(section, "server", std::string(kSecondHost));
        Put(section, "user", second.user);
        Put(section, "pass", *secrets.Protect(second.pass));
        Put(section, "timeout", timeout);
        Put(section, "name", std::string("Second"));
    }
    // These settings stand in the first mailbox's section but are shared: a message of Mailbox2 is
    // forwarded through them too.
    void PutForwarding()
    {
        Put("Setting", "serverSmtp", std::string(kSmtpHost));
        Put("Setting", "forward", std::uint32_t{1});
        Put("Setting", "forward address", std::string("me@example.org"));
    }
    std::vector<std::string> Log()
    {
        // The copy is made under the lock, so a test can walk through it while the service's log
        // callback appends to the original.
        const std::lock_guard<std::mutex> lock(m_logMutex);
        return m_log;
    }
    void ClearLog()
    {
        const std::lock_guard<std::mutex> lock(m_logMutex);
        m_log.clear();
    }
    // A tick of each timer, and the reports it brought.
    void TickAll()
    {
        // A copy, since handling a tick may set or kill timers, and changing the map during the
        // loop over it could invalidate the iterator.
        const auto timers = loop.timers;
        // The period is ignored: a timer of 60000 ms and one of 1000 ms both fire exactly once.
        for (const auto& [id, period] : timers)
            service.OnTimer(id);
        // What the checks report is posted to the loop. Without this run the log, the counts and
        // the error states would still be those from before the tick.
        loop.RunPosted();
    }

    TempDir dir;
    FakeClock clock;
    FakeFiles files;
    FakeDesktop desktop;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakePopServer first;
    FakePopServer second;
    FakeSmtpServer smtp;
    FakeNetwork network;
    FakeServiceLoop loop;
    // The mutex and the log are declared before service, so they outlive it and a line logged
    // during its destruction still has somewhere to go.
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
    // Declared last because its initializer uses the members above, and members are built in the
    // order of declaration and destroyed in reverse.
    shell_service::CService service{shell_service::ServiceServices{
        clock, files, profile, secrets, desktop, CheckServices{network.Factory(), {}}, loop,
        [this](const std::string& line) {
            const std::lock_guard<std::mutex> lock(m_logMutex);
            m_log.push_back(line);
        },
        kProfilePath, true}};
};

}  // namespace

TEST_F(ServiceTest, AProfileWithoutAMailboxToCheckEndsItAtOnceSayingSo)
{
    const struct {
        const char* what;
        std::function<void(ServiceTest&)> put;
    } cases[] = {
        {"an empty profile", [](ServiceTest&) {}},
        {"only a user and password", [](ServiceTest& t) {
             t.Put("Setting", "user", std::string("user"));
             t.Put("Setting", "pass", std::string("secret"));
         }},
        {"a further mailbox not to be checked", [](ServiceTest& t) {
             t.PutSecond("Mailbox2");
             t.Put("Mailbox2", "checked", std::uint32_t{0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one service and one profile, so what the previous case left must go
        // first, or its settings and log lines would count for this one.
        profile.values.clear();
        ClearLog();
        c.put(*this);
        EXPECT_EQ(service.Start(), shell_service::EXIT_NO_MAILBOX);
        EXPECT_THAT(Log(), ElementsAre(std::string("No mailbox is set up in the profile ") + kProfilePath,
                                       Text(TXT_SERVICE_NO_MAILBOX_HINT)));
        EXPECT_TRUE(loop.timers.empty());
        EXPECT_EQ(first.conversations + second.conversations, 0);
        EXPECT_FALSE(FileExists(*files.defaultJournalPath)) << "no journal made";
    }
}

// Of three mailboxes two get timers: id 0 keeps its 60000 ms, id 1 is raised from 500 ms to the
// minimum, and the third, with checked set to 0, gets none.
TEST_F(ServiceTest, EveryMailboxIsCheckedAtOnceThenAtItsIntervalOfASecondAtLeast)
{
    PutFirst();
    PutSecond("Mailbox2", 500);
    PutSecond("Mailbox3", 90000);
    Put("Mailbox3", "checked", std::uint32_t{0});
    first.SetMessageCount(2);

    EXPECT_EQ(service.Start(), shell_service::EXIT_DONE);
    loop.RunPosted();
    EXPECT_EQ(loop.timers, (std::map<unsigned, unsigned>{{0, 60000}, {1, shell_service::SERVICE_MIN_INTERVAL_MS}}))
        << "the third is not to be checked";
    EXPECT_EQ(first.conversations, 1);
    EXPECT_EQ(second.conversations, 1) << "the unchecked one is the same server: checked once, by the second";
    EXPECT_EQ(Log().front(), "Quillbox runs as a service, watching 2 mailboxes");
    EXPECT_THAT(Log(), Contains("user@pop.first.example: 2 new messages")) << "the first's block, named";
    EXPECT_TRUE(FileExists(*files.defaultJournalPath)) << "the journal as the profile says";

    TickAll();
    EXPECT_EQ(first.conversations, 2);
    EXPECT_EQ(second.conversations, 2);
}

// Each journal block is one line, named by its mailbox (the first by user@server, whose
// journal lines carry no name), without stamps; a mailbox's error shows when it comes and
// when it is over; no password in any line.
TEST_F(ServiceTest, EachJournalBlockAndEachErrorIsALineNamedByItsMailbox)
{
    PutFirst();
    PutSecond("Mailbox2");
    // The two mailboxes fail at different stages: the first cannot connect, the second connects
    // and is refused at login. Both are expected to give two lines, the journal's block and the
    // error's own message.
    first.reachable = false;
    Put("Mailbox2", "pass", *secrets.Protect("wrong secret"));
    ASSERT_EQ(service.Start(), shell_service::EXIT_DONE);
    loop.RunPosted();

    const std::vector<std::string> log = Log();
    EXPECT_THAT(log, Contains(AllOf(
                         HasSubstr("user@pop.first.example: Cannot connect to POP3 server pop.first.example on port 110: connect() failed"),
                         Not(HasSubstr("09:05:03")))));
    EXPECT_THAT(log, Contains("Second: Cannot log in to the POP3 server as user: -ERR [AUTH] Authentication failed."));
    EXPECT_THAT(log, Contains("user@pop.first.example: Cannot reach server pop.first.example"));
    EXPECT_THAT(log, Contains("Second: Server pop.second.example refused the user name or password"));
    for (const std::string& line : log) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }

    ClearLog();
    first.reachable = true;
    Put("Mailbox2", "pass", *secrets.Protect(second.pass));
    // The corrected password is merely in the profile until Reload reads it. The tick then makes
    // the checks whose success ends both errors.
    service.Reload();
    TickAll();
    EXPECT_THAT(Log(), Contains("user@pop.first.example: checked without an error again"));
    EXPECT_THAT(Log(), Contains("Second: checked without an error again"));
    // The end of an error is logged when the state changes, not at each good check, so a second
    // good round has to leave the log empty.
    ClearLog();
    TickAll();
    EXPECT_EQ(Log(), std::vector<std::string>{}) << "all well and nothing new: nothing said";
}

// Reading the profile again is a Save in the settings sheet: a mailbox that stays keeps
// its count (counting by the count, a restart would forward its messages again), one added
// is watched from then on, the timers start afresh.
TEST_F(ServiceTest, ReadingTheProfileAgainTakesTheNewMailboxAndKeepsTheOthersState)
{
    PutFirst();
    PutForwarding();
    first.SetMessageCount(2);
    ASSERT_EQ(service.Start(), shell_service::EXIT_DONE);
    loop.RunPosted();
    ASSERT_EQ(smtp.accepted.size(), 2u) << "the first check forwards what it finds";

    PutSecond("Mailbox2", 30000);
    second.SetMessageCount(1);
    // Emptied by hand so that the comparison below proves Reload set both timers itself, rather
    // than finding the first one left from Start.
    loop.timers.clear();
    ClearLog();
    service.Reload();
    EXPECT_EQ(Log(), std::vector<std::string>{"The profile was read again, watching 2 mailboxes"});
    EXPECT_EQ(loop.timers, (std::map<unsigned, unsigned>{{0, 60000}, {1, 30000}}));
    EXPECT_EQ(second.conversations, 0) << "a new mailbox is checked at its interval, as after a Save";
    // Looked at before any tick: the 2 can come only from the state carried over, not from a new
    // check.
    EXPECT_EQ(service.Monitor()[0].lastCount, 2);

    TickAll();
    // Two accepted before plus the second mailbox's one make 3. Had the first lost its count, its
    // two would go out again and make 5.
    ASSERT_EQ(smtp.accepted.size(), 3u) << "the first's two once, the second's one";
    EXPECT_EQ(service.Monitor()[0].lastCount, 2);
    EXPECT_EQ(service.Monitor()[1].lastCount, 1);

    // Removed again: its timer goes, and the first keeps on.
    profile.RemoveSection("Mailbox2");
    // This time the timers are not emptied beforehand, so the missing id 1 shows that Reload kills
    // the timer of a mailbox that is gone.
    service.Reload();
    EXPECT_EQ(loop.timers, (std::map<unsigned, unsigned>{{0, 60000}}));
    first.SetMessageCount(3);
    TickAll();
    EXPECT_EQ(smtp.accepted.size(), 4u) << "the first's third message alone";
}

TEST_F(ServiceTest, ReadingTheProfileAgainMovesTheJournalWhenItsSettingsChanged)
{
    PutFirst();
    // An unreachable server makes every check write a block, which gives the test a known text to
    // look for in whichever journal file is open.
    first.reachable = false;
    const std::string moved = dir.File("moved.log");
    ASSERT_EQ(service.Start(), shell_service::EXIT_DONE);
    loop.RunPosted();
    ASSERT_THAT(ReadFileBytes(*files.defaultJournalPath), HasSubstr("Cannot connect to POP3 server"));

    service.Reload();  // nothing changed: the same file goes on
    EXPECT_TRUE(FileExists(*files.defaultJournalPath));

    Put("Setting", "log-file", moved);
    service.Reload();
    EXPECT_FALSE(FileExists(*files.defaultJournalPath)) << "the old one closed and deleted";
    // The new file needs a check of its own: the text found in it was written after the move.
    TickAll();
    EXPECT_THAT(ReadFileBytes(moved), HasSubstr("Cannot connect to POP3 server"));

    // The folder does not exist, so the journal cannot be opened. Reload reports this through the
    // log, with the path in the line.
    Put("Setting", "log-file", dir.File("no such folder/quillbox.log"));
    ClearLog();
    service.Reload();
    EXPECT_THAT(Log(), Contains(HasSubstr("no such folder/quillbox.log"))) << "an open that fails is said";
}

TEST_F(ServiceTest, StoppingKillsTheTimersAndClosesAndDeletesTheJournal)
{
    PutFirst();
    ASSERT_EQ(service.Start(), shell_service::EXIT_DONE);
    // The first check's reports are handled before the stop, so this is a stop with no posted work
    // waiting.
    loop.RunPosted();
    ASSERT_TRUE(FileExists(*files.defaultJournalPath));
    EXPECT_TRUE(service.Stop());
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_FALSE(FileExists(*files.defaultJournalPath));
    // Comparing the last line also shows that nothing is logged after the stop has been announced.
    EXPECT_EQ(Log().back(), "Quillbox stopped");
}

// The new-mail program starts on new mail; there is no sound to play without a desktop.
TEST_F(ServiceTest, NewMailStartsTheNewMailProgramAsTheTrayProgramDoes)
{
    PutFirst();
    Put("Setting", "shedprog", std::string("/usr/local/bin/on-new-mail"));
    Put("Setting", "sound", std::string("ding.wav"));
    // With no count from earlier, a message found by the first check is already new mail, so no
    // tick is needed.
    first.SetMessageCount(1);
    ASSERT_EQ(service.Start(), shell_service::EXIT_DONE);
    loop.RunPosted();
    EXPECT_THAT(desktop.calls, Contains(FakeDesktop::Call{FakeDesktop::Call::Open, "/usr/local/bin/on-new-mail", 1}));
}
