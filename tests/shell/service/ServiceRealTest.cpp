// The service program as its users run it, with no display, against the real Dovecot and
// Postfix (the test servers' pop3 and smtp sets): mail delivered while it runs is
// forwarded once; SIGHUP takes a mailbox added to the profile and keeps the others'
// state; SIGTERM in the middle of a 20 MB forward ends it within 2 s, and the next start
// forwards what the SMTP server had not accepted, nothing twice; --check and
// --set-password say what they did and exit by it; and the sandbox of its systemd unit
// leaves it its journal and seen store and nothing else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "check/SeenStore.h"
#include "fakes/TempDir.h"
#include "realserver/RealMailboxes.h"
#include "servers/ChildProcess.h"
#include "servers/FaultProxy.h"
#include "servers/ServerVariables.h"
#include "shell/service/ServiceProcess.h"

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

// The longest a stop may take: the 2 s of the tray program's exit.
constexpr auto kStopBound = std::chrono::milliseconds(2000);

std::string Message(const std::string& tag, int number, std::size_t bytes = 0)
{
    std::string body = "Message " + std::to_string(number) + ", to be forwarded once.\r\n";
    while (body.size() < bytes)
        body += "A long line of a large message, number " + std::to_string(number) + ", to fill it up.\r\n";
    return "From: Sender <sender@mail.test>\r\nTo: test@mail.test\r\nSubject: service " + tag + " " +
           std::to_string(number) + "\r\n\r\n" + body;
}

// How many copies of each message (by the number in its subject) reached address.
std::map<int, int> CopiesAt(const Servers& servers, const std::string& address, const std::string& tag,
                            std::size_t expected, int quietMs)
{
    std::map<int, int> copies;
    const std::string marker = "Subject: service " + tag + " ";
    for (const std::string& copy : DeliveredTo(servers.smtpMaildir, address, expected, quietMs)) {
        const std::size_t at = copy.find(marker);
        ++copies[at == std::string::npos ? -1 : std::atoi(copy.c_str() + at + marker.size())];
    }
    return copies;
}

struct MailboxAt {
    const Servers& servers;
    const TestMailbox& mailbox;
};

// Section [section] of a profile written by hand: the mailbox, checked every second.
std::string MailboxLines(const MailboxAt& at, const std::string& password = "secret")
{
    return "server=" + at.servers.popHost + "\nportPOP=" + std::to_string(at.servers.popPort) + "\nuser=" +
           at.mailbox.user + (password.empty() ? "" : "\npass=" + password) + "\ntimeout=1000\n";
}

// The shared settings of a profile written by hand: forwarding to address through port.
std::string ForwardingLines(const Servers& servers, const std::string& address, std::uint16_t port = 0)
{
    return "serverSmtp=" + servers.smtpHost + "\nportSmtp=" + std::to_string(port ? port : servers.smtpPort) +
           "\nforward=1\nforward address=" + address + "\n";
}

// The first check by unique ids has recorded what the mailbox holds: its seen store is there.
bool FirstCheckDone(const ServiceHome& home, const Servers& servers, const TestMailbox& mailbox)
{
    const std::string file = home.StateFolder() + "/" +
                             CSeenStore::FileName(CSeenStore::MailboxName(servers.popHost, servers.popPort, mailbox.user));
    for (int i = 0; i < 500 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(file);
}

class ServiceReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* set : {"POP3", "SMTP"})
            if (const std::string missing = WhyNoServers(set); !missing.empty())
                GTEST_SKIP() << missing;
        servers = TheServers();
    }
    std::optional<TestMailbox> Add(const std::string& prefix, const std::vector<std::string>& messages = {})
    {
        std::optional<TestMailbox> mailbox = TestMailbox::Add(servers, prefix, messages);
        if (!mailbox)
            ADD_FAILURE() << "the POP3 server keeps no users file beside " << servers.popMaildir;
        return mailbox;
    }

    Servers servers;
};

}  // namespace

TEST_F(ServiceReal, MailDeliveredWhileItRunsIsForwardedOnceAndEachBlockIsALineOfItsLog)
{
    std::optional<TestMailbox> mailbox = Add("svc");
    ASSERT_TRUE(mailbox);
    const std::string forwardTo = "svc" + mailbox->tag + "@mail.test";
    ServiceHome home;
    home.WriteProfile("[Setting]\n" + MailboxLines({servers, *mailbox}) + ForwardingLines(servers, forwardTo) + "uidl=1\n");
    ServiceProcess service;
    ASSERT_TRUE(service.Start(home, {"--service"}));
    ASSERT_TRUE(service.WaitForError("Quillbox runs as a service, watching 1 mailbox", 10000)) << service.Errors();
    ASSERT_TRUE(FirstCheckDone(home, servers, *mailbox)) << service.Errors();
    EXPECT_TRUE(fs::exists(home.StateFolder() + "/quillbox.log")) << "the journal as the profile says";

    mailbox->Deliver(Message(mailbox->tag, 1));
    mailbox->Deliver(Message(mailbox->tag, 2));
    EXPECT_EQ(CopiesAt(servers, forwardTo, mailbox->tag, 2, 3000), (std::map<int, int>{{1, 1}, {2, 1}}));

    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(5000), 0);
    const std::string name = mailbox->user + "@" + servers.popHost + ": ";
    const std::string log = service.Errors();
    EXPECT_THAT(log, HasSubstr(name + "2 new messages\n"));
    EXPECT_THAT(log, HasSubstr(name + "Message 1 forwarded to " + forwardTo + "\n"));
    EXPECT_THAT(log, HasSubstr(name + "Message 2 forwarded to " + forwardTo + "\n"));
    EXPECT_THAT(log, AllOf(HasSubstr("\nQuillbox stopped\n"), Not(HasSubstr("secret"))));
    EXPECT_EQ(service.Output(), "");
    EXPECT_FALSE(fs::exists(home.StateFolder() + "/quillbox.log")) << "deleted at the end, as at an exit";
}

// Counting by the count, a mailbox that lost its state would forward its messages again:
// after SIGHUP the first forwards nothing more, the one added forwards its own.
TEST_F(ServiceReal, SighupTakesAMailboxAddedToTheProfileAndKeepsTheOthersState)
{
    std::optional<TestMailbox> first = Add("hupa");
    std::optional<TestMailbox> added = Add("hupb");
    ASSERT_TRUE(first && added);
    first->Deliver(Message(first->tag, 1));
    added->Deliver(Message(first->tag, 2));
    const std::string forwardTo = "hup" + first->tag + "@mail.test";
    const std::string shared = ForwardingLines(servers, forwardTo);
    ServiceHome home;
    home.WriteProfile("[Setting]\n" + MailboxLines({servers, *first}) + shared);
    ServiceProcess service;
    ASSERT_TRUE(service.Start(home, {"--service"}));
    ASSERT_EQ(CopiesAt(servers, forwardTo, first->tag, 1, 0), (std::map<int, int>{{1, 1}})) << service.Errors();

    home.WriteProfile("[Setting]\n" + MailboxLines({servers, *first}) + shared + "[Mailbox2]\nname=Added\n" +
                      MailboxLines({servers, *added}));
    service.Signal(SIGHUP);
    ASSERT_TRUE(service.WaitForError("The profile was read again, watching 2 mailboxes", 5000)) << service.Errors();
    EXPECT_EQ(CopiesAt(servers, forwardTo, first->tag, 2, 3000), (std::map<int, int>{{1, 1}, {2, 1}}));
    EXPECT_THAT(service.Errors(), HasSubstr("Added: Message 1 forwarded to " + forwardTo + "\n"));

    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(5000), 0);
}

// The SMTP server stalls in the middle of the large message's data (a proxy in front of
// Postfix that passes nothing more): SIGTERM ends the service all the same within 2 s.
// Postfix delivers nothing of data cut short; the message was not accepted, so its id is
// not marked and the next start forwards it and the one after it.
TEST_F(ServiceReal, SigtermInTheMiddleOfALargeForwardEndsItWithin2sAndTheNextStartForwardsTheRest)
{
    std::optional<TestMailbox> mailbox = Add("term");
    ASSERT_TRUE(mailbox);
    const std::string forwardTo = "term" + mailbox->tag + "@mail.test";
    FaultProxy proxy(servers.smtpHost, servers.smtpPort, [](std::uint64_t connection) {
        Fault fault;
        if (connection == 0) {
            fault.kind = FaultKind::Stall;
            fault.direction = Direction::ToServer;
            fault.offset = 10 * 1024 * 1024;  // half of the large message's data
        }
        return fault;
    });
    ASSERT_TRUE(proxy.Listening());
    ServiceHome home;
    home.WriteProfile("[Setting]\n" + MailboxLines({servers, *mailbox}) +
                      ForwardingLines(servers, forwardTo, proxy.Port()) + "uidl=1\n");

    ServiceProcess service;
    ASSERT_TRUE(service.Start(home, {"--service"}));
    ASSERT_TRUE(FirstCheckDone(home, servers, *mailbox)) << service.Errors();
    mailbox->Deliver(Message(mailbox->tag, 1));
    mailbox->Deliver(Message(mailbox->tag, 2, 20 * 1024 * 1024));
    mailbox->Deliver(Message(mailbox->tag, 3));
    for (int i = 0; i < 1500 && proxy.Injected(FaultKind::Stall) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(proxy.Injected(FaultKind::Stall), 1u) << service.Errors();

    const auto stopping = std::chrono::steady_clock::now();
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(5000), 0);
    const auto took = std::chrono::steady_clock::now() - stopping;
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    EXPECT_LT(took, kStopBound) << tookMs << " ms";
    std::printf("stopped %lld ms after SIGTERM, in the middle of the large message's data\n",
                static_cast<long long>(tookMs));
    EXPECT_THAT(service.Errors(), HasSubstr("\nQuillbox stopped\n"));
    EXPECT_EQ(CopiesAt(servers, forwardTo, mailbox->tag, 1, 1000), (std::map<int, int>{{1, 1}}))
        << "the first forwarded, the large one cut short";

    ServiceProcess again;
    ASSERT_TRUE(again.Start(home, {"--service"}));
    EXPECT_EQ(CopiesAt(servers, forwardTo, mailbox->tag, 3, 3000), (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}}))
        << again.Errors();
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Wait(5000), 0);
    EXPECT_THAT(again.Errors(), Not(HasSubstr("Message 1 forwarded")));
}

TEST_F(ServiceReal, CheckSaysWhatEachMailboxHoldsAndExitsByWhetherAllLoggedIn)
{
    std::optional<TestMailbox> mailbox = Add("chk", {Message("chk", 1), Message("chk", 2)});
    ASSERT_TRUE(mailbox);
    const std::string name = mailbox->user + "@" + servers.popHost;
    const struct {
        const char* what;
        std::string profile;
        std::vector<std::string> arguments;
        int code;
        std::string said;  // on standard output
        std::string told;  // on standard error
    } cases[] = {
        {"logged in", "[Setting]\n" + MailboxLines({servers, *mailbox}), {"--service", "--check"}, 0,
         name + ": logged in, 2 messages\n", ""},
        {"a wrong password", "[Setting]\n" + MailboxLines({servers, *mailbox}, "wrong pass"), {"--check"}, 1,
         name + ": Server " + servers.popHost + " refused the user name or password: -ERR [AUTH] Authentication failed.\n", ""},
        {"no password", "[Setting]\n" + MailboxLines({servers, *mailbox}, ""), {"--check"}, 1,
         name + ": not checked: no user name or no password (quillbox --set-password sets one)\n", ""},
        {"no mailbox", "[Setting]\nuser=someone\n", {"--service", "--check"}, 3, "No mailbox is set up in the profile ", ""},
        {"a wrong word", "", {"--service", "--chek"}, 2, "",
         "quillbox: unknown option '--chek' (quillbox --help lists the options)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceHome home;
        home.WriteProfile(c.profile);
        ServiceProcess check;
        ASSERT_TRUE(check.Start(home, c.arguments));
        EXPECT_EQ(check.Wait(30000), c.code);
        EXPECT_THAT(check.Output(), HasSubstr(c.said));
        EXPECT_EQ(check.Errors(), c.told);
        EXPECT_THAT(check.Output(), Not(HasSubstr("wrong pass")));
    }
}

// A password set from a pipe and from a terminal (with no echo), stored protected with
// the key file (there is no keyring without a desktop), and used by the next check.
TEST_F(ServiceReal, SetPasswordStoresItProtectedFromAPipeOrATerminalWithoutEcho)
{
    std::optional<TestMailbox> mailbox = Add("pw");
    ASSERT_TRUE(mailbox);
    const std::string name = mailbox->user + "@" + servers.popHost;
    ServiceHome home;
    home.WriteProfile("[Setting]\n" + MailboxLines({servers, *mailbox}, ""));
    const auto check = [&home]() {
        ServiceProcess process;
        return process.Start(home, {"--check"}) ? process.Wait(30000) : -3;
    };
    ASSERT_EQ(check(), 1) << "no password yet";

    ServiceProcess piped;
    ASSERT_TRUE(piped.Start(home, {"--set-password", name}, std::string("secret\n")));
    EXPECT_EQ(piped.Wait(10000), 0) << piped.Errors();
    EXPECT_EQ(piped.Output(), "The password for " + name + " is stored protected\n"
                              "A running service takes it after systemctl --user reload quillbox (the signal SIGHUP)\n");
    const std::string profile = ReadFileBytes(home.ProfilePath());
    EXPECT_THAT(profile, AllOf(HasSubstr("\npass=qbx1:"), Not(HasSubstr("secret"))));
    struct stat key {};
    ASSERT_EQ(::stat((home.Path() + "/.local/share/Ferrowind/quillbox.key").c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    EXPECT_EQ(check(), 0);

    const auto [shown, code] = RunOnTerminal(home, {"--set-password", "Setting"}, "Password for " + name + ": ", "typed wrong");
    EXPECT_EQ(code, 0) << shown;
    EXPECT_THAT(shown, AllOf(HasSubstr("Password for " + name + ": "), HasSubstr("is stored protected"),
                             Not(HasSubstr("typed wrong"))));
    EXPECT_EQ(check(), 1) << "the password typed is the one stored";

    ServiceProcess unknown;
    ASSERT_TRUE(unknown.Start(home, {"--set-password", "Nowhere"}, std::string("secret\n")));
    EXPECT_EQ(unknown.Wait(10000), 3);
    EXPECT_EQ(unknown.Errors(), "The profile has no mailbox Nowhere; it has: " + name + "\n");
}

// Its systemd unit's sandbox, as far as it can be set up without systemd (a mount
// namespace of its own: the system and the home read-only but for the unit's writable
// folders, a private /tmp, no new privileges): the service still writes its journal and
// its seen store, and forwards; a journal anywhere else is refused as read-only.
TEST_F(ServiceReal, TheUnitsSandboxLeavesItItsJournalAndSeenStoreAndNothingElse)
{
#ifndef QUILLBOX_SERVICE_UNIT
    GTEST_SKIP() << "the unit is made with the desktop program, which this build has not";
#else
    std::optional<TestMailbox> mailbox = Add("box");
    ASSERT_TRUE(mailbox);
    const std::string forwardTo = "box" + mailbox->tag + "@mail.test";
    // Not in the temporary folder, which the sandbox makes private.
    ServiceHome home(TestProgramFolder());
    const std::string profile = "[Setting]\n" + MailboxLines({servers, *mailbox}) + ForwardingLines(servers, forwardTo) +
                                "uidl=1\n";
    home.WriteProfile(profile);
    const auto [program, words] = QuillboxCommand({"--service"});
    std::vector<std::string> command{"/bin/bash", QUILLBOX_SERVICE_SANDBOX, QUILLBOX_SERVICE_UNIT, program};
    command.insert(command.end(), words.begin() + 1, words.end());
    ServiceProcess service;
    ASSERT_TRUE(service.StartCommand(home, command));
    if (!service.WaitForError("Quillbox runs as a service", 10000)) {
        const int code = service.Wait(1000);
        if (code == 77)
            GTEST_SKIP() << service.Output() << service.Errors();
        FAIL() << "exit " << code << ": " << service.Output() << service.Errors();
    }
    ASSERT_TRUE(FirstCheckDone(home, servers, *mailbox)) << service.Errors();
    mailbox->Deliver(Message(mailbox->tag, 1));
    EXPECT_EQ(CopiesAt(servers, forwardTo, mailbox->tag, 1, 1500), (std::map<int, int>{{1, 1}})) << service.Errors();
    EXPECT_THAT(ReadFileBytes(home.StateFolder() + "/quillbox.log"), HasSubstr("Message 1 forwarded to " + forwardTo));

    home.WriteProfile(profile + "log-file=" + home.Path() + "/quillbox.log\n");
    service.Signal(SIGHUP);
    EXPECT_TRUE(service.WaitForError("the disk is read-only", 5000)) << service.Errors();
    EXPECT_FALSE(fs::exists(home.Path() + "/quillbox.log"));

    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(5000), 0) << service.Errors();
#endif
}
