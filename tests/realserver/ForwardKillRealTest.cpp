// Each message forwarded once, also when the program is killed: a check by unique ids with
// forwarding on runs in a process of its own (quillbox_check_once) against the real POP3
// and SMTP servers and is killed at random moments, again and again, then left to end.
// Every message must then have arrived at least once, and each copy beyond the first must
// be owed to a kill that struck while the message was still due (the time between the SMTP
// server's acceptance and the mark on disk): one kill, at most one more copy. Kills at
// random moments seldom fall twice into one message's moment: almost every message then
// arrives once, a few twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "check/SeenStore.h"
#include "mail/PopSession.h"
#include "platform/LocalFiles.h"
#include "platform/Tls.h"
#include "realserver/RealMailboxes.h"
#include "servers/ChildProcess.h"
#include "servers/Maildir.h"
#include "servers/ServerVariables.h"

namespace {

#ifdef _WIN32
constexpr int kKills = 15;           // each start of a program under Wine takes a while
constexpr int kLongestWaitMs = 350;  // ... though its pass is quick once it runs
const char* const kProgram = "\\quillbox_check_once.exe";
#else
constexpr int kKills = 40;
constexpr int kLongestWaitMs = 120;
const char* const kProgram = "/quillbox_check_once";
#endif
constexpr int kWaves = 3;            // new mail arrives three times among the kills
constexpr int kPerWave = 20;
constexpr int kMessages = kWaves * kPerWave;

std::string Message(const std::string& tag, int number)
{
    std::string body;
    for (int line = 0; line < 40; ++line)
        body += "Line " + std::to_string(line) + " of message " + std::to_string(number) + ", to be forwarded once.\r\n";
    return "From: Sender <sender@mail.test>\r\nTo: test@mail.test\r\nSubject: kill " + tag + " " +
           std::to_string(number) + "\r\n\r\n" + body;
}

// The number in "Subject: kill TAG N" of a delivered copy.
int NumberOf(const std::string& copy, const std::string& tag)
{
    const std::string marker = "Subject: kill " + tag + " ";
    const std::size_t at = copy.find(marker);
    return at == std::string::npos ? -1 : std::atoi(copy.c_str() + at + marker.size());
}

}  // namespace

TEST(ForwardKillReal, EveryMessageArrivesAtLeastOnceAndAtMostTwice)
{
    for (const char* set : {"POP3", "SMTP"})
        if (const std::string missing = WhyNoServers(set); !missing.empty())
            GTEST_SKIP() << missing;
    const Servers servers = TheServers();
    std::optional<TestMailbox> mailbox = TestMailbox::Add(servers, "kill", {});
    if (!mailbox)
        GTEST_SKIP() << "the POP3 server keeps no users file beside " << servers.popMaildir;
    const std::string forwardTo = "kill" + mailbox->tag + "@mail.test";
    const std::string program = TestProgramFolder() + kProgram;
    const std::vector<std::string> arguments{servers.popHost,  std::to_string(servers.popPort), mailbox->user, "secret",
                                             servers.smtpHost, std::to_string(servers.smtpPort), forwardTo};
    const auto run = [&](int killAfterMs) {
        ChildProcess check;
        if (!check.Start(program, arguments))
            return -2;
        if (killAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
            check.Kill();
        }
        return check.Wait();
    };
    const std::string storeName =
        CSeenStore::FileName(CSeenStore::MailboxName(servers.popHost, servers.popPort, mailbox->user));
    const auto dueNow = [&]() {
        CSeenStore store;
        std::string problem;
        std::set<std::string> due;
        const platform::StateFile file = platform::ReadStateFile(storeName, CSeenStore::MAX_FILE_SIZE);
        EXPECT_TRUE(file.status != platform::StateFile::Status::Read ||
                    store.FromText(file.bytes, CSeenStore::MailboxName(servers.popHost, servers.popPort, mailbox->user),
                                   problem))
            << "a kill left the file damaged: " << problem;
        for (const auto& [id, message] : store.messages)
            if (message.due)
                due.insert(id);
        return due;
    };

    ASSERT_EQ(run(-1), 0) << "the first check records the empty mailbox";

    std::mt19937 random(20261225);
    int killed = 0, killedWhileDue = 0, delivered = 0;
    std::map<std::string, int> killsWhileDue;  // by id
    for (int round = 0; round < kKills; ++round) {
        if (round % (kKills / kWaves) == 0 && delivered < kMessages)
            for (int i = 0; i < kPerWave; ++i)
                mailbox->Deliver(Message(mailbox->tag, ++delivered));
        const int status = run(static_cast<int>(random() % kLongestWaitMs));
        if (status == -1) {
            ++killed;
            const std::set<std::string> due = dueNow();
            killedWhileDue += due.empty() ? 0 : 1;
            for (const std::string& id : due)
                ++killsWhileDue[id];
        }
    }
    const auto filesBefore = MaildirFiles(mailbox->maildir);
    ASSERT_EQ(run(-1), 0);
    ASSERT_EQ(run(-1), 0);
    EXPECT_TRUE(dueNow().empty()) << "every message went out";

    // The ids the server gives the messages, to name the ones that were due.
    CPopSession pop{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    ASSERT_TRUE(pop.Connect(servers.popHost, servers.popPort) && pop.Login(mailbox->user, "secret")) << pop.GetError();
    UidListing listing;
    ASSERT_TRUE(pop.ListUniqueIds(listing)) << pop.GetError();
    std::map<int, std::string> idOfNumber;  // by the number in the subject
    for (const auto& [n, id] : listing.ids) {
        std::vector<char> text(64 * 1024);
        ASSERT_TRUE(pop.Retrieve(n, text.data(), text.size())) << pop.GetError();
        idOfNumber[NumberOf(text.data(), mailbox->tag)] = id;
    }
    pop.Close();

    std::map<int, int> copies;
    for (const std::string& copy : DeliveredTo(servers.smtpMaildir, forwardTo, kMessages, 1500))
        ++copies[NumberOf(copy, mailbox->tag)];
    int more = 0, twice = 0, most = 0;
    for (int number = 1; number <= kMessages; ++number) {
        SCOPED_TRACE("message " + std::to_string(number));
        EXPECT_GE(copies[number], 1) << "a message was never forwarded";
        EXPECT_LE(copies[number], 1 + killsWhileDue[idOfNumber[number]]) << "a copy that no kill explains";
        more += copies[number] - 1;
        twice += copies[number] == 2 ? 1 : 0;
        most = std::max(most, copies[number]);
    }
    EXPECT_EQ(copies.size(), static_cast<std::size_t>(kMessages)) << "nothing but these messages";
    EXPECT_LE(more, killed);
    EXPECT_TRUE(MaildirFiles(mailbox->maildir) == filesBefore) << "the mailbox changed";
    std::printf("%d messages in %d waves, %d runs of %d killed (%d with messages still due): %d copies more than "
                "one a message, %d messages twice, at most %d copies of one\n",
                kMessages, kWaves, killed, kKills, killedWhileDue, more, twice, most);
}
