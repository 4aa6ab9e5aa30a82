// Several mailboxes against the real servers: two users of Dovecot (the pop3 set) and a
// server that takes the connection and says nothing, each checked on a thread of its
// own; the new mail of both users told by name and forwarded to Postfix (the smtp set)
// once, while the silent mailbox's check still waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/MainDlg.h"
#include "fakes/TempDir.h"
#include "realserver/RealMailboxes.h"
#include "realserver/RealProgram.h"
#include "servers/Maildir.h"
#include "servers/ScriptedServer.h"
#include "servers/ServerVariables.h"

namespace {

// Only the subject differs from one message to the next, so a test can tell delivered messages
// apart by that line alone.
std::string Message(const std::string& subject)
{
    return "From: Sender <sender@mail.test>\r\nTo: test@mail.test\r\nSubject: " + subject + "\r\n\r\nA body.\r\n";
}

// Gives each test two POP3 mailboxes of its own, work with two messages and home with one, and a
// local server that never answers. The mailboxes are optionals because SetUp may skip before it
// has made them.
class MailboxesReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at the first set that is missing, so nothing below runs
        // without both servers, and the test body is not run either.
        for (const char* set : {"POP3", "SMTP"})
            if (const std::string missing = WhyNoServers(set); !missing.empty())
                GTEST_SKIP() << missing;
        servers = TheServers();
        work = TestMailbox::Add(servers, "multiwork", {Message("work 1"), Message("work 2")});
        home = TestMailbox::Add(servers, "multihome", {Message("home old")});
        // Add gives nullopt when no user can be added, and the tests read work-> and home->
        // without asking again.
        if (!work || !home)
            GTEST_SKIP() << "the POP3 server keeps no users file beside " << servers.popMaildir;
        // The stall is set before Start, so no connection can come in ahead of it.
        silent.Stall();
        silent.Start();
    }

    // Fills in one further mailbox, to be handed to WatchMailboxes. The section and the name are
    // separate: the name is what the tray and the journal show.
    MailboxSettings Box(const std::string& section, const std::string& name, const std::string& host,
                        unsigned port, const std::string& user)
    {
        MailboxSettings box;
        box.m_strSection = section;
        box.m_strName = name;
        box.m_strServer = host;
        box.m_nPortPOP = port;
        box.m_strUser = user;
        box.m_strPass = "secret";
        box.m_nTimeout = 3600000;
        box.m_bChecked = 1;
        box.m_bForwarded = 1;
        return box;
    }

    // Runs what the checks' threads hand the UI thread until done holds, at most 30 s.
    bool PumpUntil(FakeToolkit& toolkit, const std::function<bool()>& done)
    {
        // A steady clock, so a change of the system time neither shortens nor stretches the 30
        // seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            // The deadline is looked at only between waits, so a posted report that takes long can
            // carry the loop somewhat past it.
            if (std::chrono::steady_clock::now() > end)
                return false;
            // The wait is short so that done and the deadline are tried again even when nothing is
            // posted.
            if (toolkit.WaitForPosted(200))
                toolkit.RunPosted();
        }
        return true;
    }

    Servers servers;
    std::optional<TestMailbox> work, home;
    ScriptedServer silent;
};

}  // namespace

TEST_F(MailboxesReal, EachMailboxIsToldByNameAndForwardedOnceWhileASilentOneWaits)
{
    TempDir dir;
    // By default checks run on their own threads and their reports wait to be run, which is why
    // this test has to pump.
    RealProgram app;
    CMainDlg& dlg = app.dlg;
    dlg.m_hMailIcon = IDR_MAIL_ICON;
    dlg.m_settings.m_strServer = servers.popHost;
    dlg.m_settings.m_nPortPOP = servers.popPort;
    dlg.m_settings.m_strUser = work->user;
    dlg.m_settings.m_strPass = "secret";
    dlg.m_settings.m_nTimeout = 3600000;
    dlg.m_settings.m_strServerSmtp = servers.smtpHost;
    dlg.m_settings.m_nPortSmtp = servers.smtpPort;
    dlg.m_settings.m_bForward = 1;
    // The tag makes the forwarding address this run's own, so mail left by earlier runs is not
    // counted below.
    dlg.m_settings.m_strForwardAddress = "multi" + work->tag + "@mail.test";
    dlg.m_settings.m_bNotify = 1;
    dlg.m_settings.m_strLogFile = dir.File("quillbox.log");
    dlg.OpenJournal(platform::JournalMode::Fresh);
    MailboxSettings homeBox = Box("Mailbox2", "Дом", servers.popHost, servers.popPort, home->user);
    homeBox.m_bUidl = 1;  // what is there at the first check is old
    // The mailbox in m_settings comes first and these two follow it, so monitor[1] is home and
    // monitor[2] the silent one.
    dlg.WatchMailboxes({homeBox, Box("Mailbox3", "stuck", "127.0.0.1", silent.Port(), "nobody")});

    CMailboxMonitor& monitor = dlg.Monitor();
    // Leaves monitor[2] out on purpose: its check never ends by itself, and waiting for it would
    // use up the 30 seconds.
    const std::function<bool()> idle = [&] { return dlg.m_bBusy == 0 && monitor[1].busy == 0; };
    monitor.RunAllChecks();
    ASSERT_TRUE(PumpUntil(app.toolkit, idle)) << "the silent mailbox held the others";
    // Delivered only after the first pass has ended; otherwise "home new" would count as old
    // together with "home old".
    home->Deliver(Message("home new"));
    monitor.RunAllChecks();  // the silent one is still waiting: only the others start
    ASSERT_TRUE(PumpUntil(app.toolkit, idle));
    EXPECT_EQ(monitor[2].busy, 1) << "the silent mailbox's first check waits all along";

    // The total is 2 from work and 1 from home. The first mailbox has no name set and is told as
    // user@host, the further one by its name.
    EXPECT_EQ(dlg.m_nid.tip, "Получена новая почта (3): " + work->user + "@" + servers.popHost + " 2, Дом 1");
    std::vector<std::string> told;
    for (const ui::TrayNotification& notification : app.window.Notifications())
        told.push_back(notification.title + " | " + notification.body);
    // The checks run on separate threads, so the order of their notifications is not fixed.
    std::sort(told.begin(), told.end());
    // Exactly two entries: the second pass found nothing new in work and must not tell its two
    // messages again.
    EXPECT_EQ(told, (std::vector<std::string>{"Quillbox | Получена новая почта (2)",
                                              "Quillbox: Дом | Получена новая почта (1)"}));

    std::vector<std::string> subjects;
    // Waits for the three expected files and then for a quiet 1000 ms, so that a message forwarded
    // a second time would still turn up and fail the comparison.
    for (const std::string& file : DeliveredTo(servers.smtpMaildir, dlg.m_settings.m_strForwardAddress, 3, 1000)) {
        const std::size_t at = file.find("Subject: ");
        // "Subject: " is 9 characters long. For "Subject: work 1" the line feed stands at + 15, so
        // 15 - 9 = 6 characters are taken: "work 1".
        subjects.push_back(file.substr(at + 9, file.find('\n', at) - at - 9));
    }
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string>{"home new", "work 1", "work 2"})) << "each new message once";

    dlg.OnDestroy();  // cancels the silent mailbox's check
    // Shows that the cancelled check really ended, though its server never answered.
    EXPECT_FALSE(dlg.ChecksLeftRunning());
}

TEST_F(MailboxesReal, TheJournalNamesFurtherMailboxesAndKeepsEachPassTogether)
{
    TempDir dir;
    RealProgram app;
    CMainDlg& dlg = app.dlg;
    dlg.m_settings.m_strServer = servers.popHost;
    dlg.m_settings.m_nPortPOP = servers.popPort;
    // Passes long enough to overlap, were they let.
    std::vector<std::string> many;
    // Eight messages of some 200 KB each, about 1.6 MB for each mailbox.
    for (int i = 0; i < 8; ++i)
        many.push_back(Message("many " + std::to_string(i)) + std::string(200000, 'x') + "\r\n");
    std::optional<TestMailbox> first = TestMailbox::Add(servers, "passfirst", many);
    std::optional<TestMailbox> second = TestMailbox::Add(servers, "passsecond", many);
    ASSERT_TRUE(first && second);
    dlg.m_settings.m_strUser = first->user;
    dlg.m_settings.m_strPass = "secret";
    dlg.m_settings.m_strServerSmtp = servers.smtpHost;
    dlg.m_settings.m_nPortSmtp = servers.smtpPort;
    dlg.m_settings.m_bForward = 1;
    dlg.m_settings.m_strForwardAddress = "journal" + first->tag + "@mail.test";
    dlg.m_settings.m_strLogFile = dir.File("quillbox.log");
    dlg.OpenJournal(platform::JournalMode::Fresh);
    dlg.WatchMailboxes({Box("Mailbox2", "Дом", servers.popHost, servers.popPort, second->user)});

    dlg.Monitor().RunAllChecks();  // both passes at once
    ASSERT_TRUE(PumpUntil(app.toolkit, [&] { return dlg.m_bBusy == 0 && dlg.Monitor()[1].busy == 0; }));
    // The journal is closed before it is read back, so the file is complete.
    dlg.CloseJournal();
    const std::string journal = LineFeeds(ReadFileBytes(dlg.m_settings.m_strLogFile));

    // Each line of the further mailbox begins with its name; the first's are as ever.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < journal.size();) {
        const std::size_t end = journal.find('\n', start);
        lines.push_back(journal.substr(start, end - start));
        start = end + 1;
    }
    int homeLines = 0, workLines = 0;
    std::string owners;  // a letter for each forwarding block: whose pass it is in
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        // rfind with position 0 matches only at the start of the line, so the name further along
        // does not count.
        const bool ofHome = line.rfind(StoredText("Дом: "), 0) == 0;
        (ofHome ? homeLines : workLines)++;
        // A line holding both spellings still adds a single letter.
        if (line.find("forwarded") != std::string::npos || line.find("Forward") != std::string::npos)
            owners += ofHome ? 'h' : 'w';
    }
    EXPECT_GT(homeLines, 0) << journal;
    EXPECT_GT(workLines, 0) << journal;
    // Eight messages in each mailbox give eight letters each. Either thread may come first, so
    // both orders pass, but any mixture such as "wwhh..." fails.
    EXPECT_TRUE(owners == "wwwwwwwwhhhhhhhh" || owners == "hhhhhhhhwwwwwwww")
        << "a pass's blocks come together: " << owners << "\n" << journal;
}

// The notification names who wrote and about what, read with TOP from the real server,
// whose maildir TOP leaves as it was.
TEST_F(MailboxesReal, NewMailIsToldWithSendersAndSubjectsReadWithTop)
{
    // The first message has its sender and subject as encoded words in two different charsets, the
    // second has plain headers and no display name.
    std::optional<TestMailbox> named = TestMailbox::Add(
        servers, "named",
        {"From: =?UTF-8?B?0JjQstCw0L0=?= <ivan@mail.test>\r\nSubject: =?KOI8-R?Q?=F0=CC=C1=CE?=\r\n\r\nbody\r\n",
         "From: plain@mail.test\r\nSubject: second\r\n\r\nbody\r\n"});
    ASSERT_TRUE(named);
    const auto before = MaildirFiles(named->maildir);
    // With true the check and its report both run inside RunCheck, so the results can be read
    // straight after it without pumping.
    RealProgram app(true, &platform::SystemTextConverter());
    CMainDlg& dlg = app.dlg;
    dlg.m_settings.m_strServer = servers.popHost;
    dlg.m_settings.m_nPortPOP = servers.popPort;
    dlg.m_settings.m_strUser = named->user;
    dlg.m_settings.m_strPass = "secret";
    dlg.m_settings.m_bNotify = 1;
    dlg.m_settings.m_bNotifySenders = 1;
    dlg.RunCheck();
    ASSERT_FALSE(app.window.trayCalls.empty());
    // back() below needs at least one notification.
    ASSERT_FALSE(app.window.Notifications().empty());
    // The later message comes first. A sender with a display name is told by that name, one
    // without by the address.
    EXPECT_EQ(app.window.Notifications().back().body, "Получена новая почта (2)\nplain@mail.test: second\nИван: План");
    EXPECT_TRUE(MaildirFiles(named->maildir) == before) << "the maildir changed";
}
