// The forwarding pass, through what it puts on the wire to the SMTP server (a scripted
// one, byte for byte), what it asks of the POP3 server, and the journal it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "check/Forwarding.h"
#include "check/MailboxCheck.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeErrorNumbers.h"
#include "fakes/FakeNetwork.h"
#include "fakes/FakePopServer.h"
#include "fakes/TempDir.h"
#include "mail/PopSession.h"
#include "platform/MessageMemory.h"
#include "platform/Tls.h"
#include "servers/DotStuffed.h"
#include "servers/ScriptedServer.h"

using platform::JournalMode;

namespace {

const std::string kStamp = "01.03.2003 09:05:03 ";
const std::string kPager = "pager@mail.test";
const std::string kForward = "forward@mail.test";
const std::string kPagerId = "5551234";

std::string Stamped(const std::string& line) { return StoredText(kStamp + line + "\r\n"); }
std::string Plain(const std::string& line) { return StoredText(line + "\r\n"); }

// One mail transaction as the pass sends it.
std::string Transaction(const std::string& to, const std::string& data)
{
    return std::string("MAIL FROM:<") + FORWARD_SENDER + ">\r\nRCPT TO:<" + to + ">\r\nDATA\r\n" + data + "\r\n.\r\n";
}

const std::string kHelo = "HELO Quillbox\r\n";

// The pass's memory for each message, from the C heap and watched: each resize counted
// (the failAt-th finds no memory), the largest size kept, and a new block filled with
// what fresh memory may hold, for nothing counts on zeros.
struct MemoryWatch {
    int resizes = 0;
    int failAt = 0;  // 0: none fails
    std::size_t largest = 0;
};

class WatchedMemory final : public platform::HeapMessageMemory {
public:
    WatchedMemory(std::size_t most, MemoryWatch& watch) : HeapMessageMemory(most), m_watch(watch) {}

    char* Resize(std::size_t bytes) override
    {
        if (++m_watch.resizes == m_watch.failAt)
            return nullptr;
        char* data = HeapMessageMemory::Resize(bytes);
        if (data != nullptr && m_fresh)
            std::memset(data, 0xA5, bytes);
        m_fresh = m_fresh && data == nullptr;
        m_watch.largest = std::max(m_watch.largest, bytes);
        return data;
    }

private:
    MemoryWatch& m_watch;
    bool m_fresh = true;
};

// A message of lines; header, empty line, the body lines given.
std::string Message(const std::string& subject, const std::vector<std::string>& body)
{
    std::string text = "From: Sender <sender@mail.test>\r\nSubject: " + subject + "\r\n\r\n";
    for (const std::string& line : body)
        text += line + "\r\n";
    return text;
}

// A message whose body is lines lines that all begin with a dot.
std::string DotLines(int lines)
{
    std::vector<std::string> body;
    for (int i = 0; i < lines; ++i)
        body.push_back(i % 2 ? "." : ".line " + std::to_string(i));
    return Message("dots", body);
}

// A text of nothing but lines that hold one dot: stuffing makes it a third longer.
std::string OnlyDots(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += ".\r\n";
    return text;
}

// The SMTP server's side of a pass.
ScriptedServer& Greet(ScriptedServer& server)
{
    return server.Send("220 mail.test ESMTP\r\n").ReadLine().Send("250 mail.test\r\n");
}

ScriptedServer& Accept(ScriptedServer& server)
{
    return server.ReadLine().Send("250 2.1.0 Ok\r\n").ReadLine().Send("250 2.1.5 Ok\r\n")
        .ReadLine().Send("354 End data with <CR><LF>.<CR><LF>\r\n")
        .ReadUntil("\r\n.\r\n").Send("250 2.0.0 Ok: queued\r\n");
}

// A scripted POP3 server's side: login to a mailbox of count messages, then LIST and
// RETR replies as the test writes them.
ScriptedServer& PopLogin(ScriptedServer& server, int count)
{
    return server.Send("+OK ready\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK logged in\r\n")
        .ReadLine().Send("+OK " + std::to_string(count) + " 0\r\n");
}

ScriptedServer& PopList(ScriptedServer& server, int n, const std::string& size)
{
    return server.ReadLine().Send("+OK " + std::to_string(n) + " " + size + "\r\n");
}

ScriptedServer& PopRetr(ScriptedServer& server, const std::string& text)
{
    return server.ReadLine().Send("+OK\r\n" + DotStuffed(text) + ".\r\n");
}

class ForwardTest : public ::testing::Test {
protected:
    ForwardTest()
    {
        settings.m_strServerSmtp = "127.0.0.1";
        settings.m_nPortSmtp = smtp.Port();
        settings.m_bForward = 1;
        settings.m_strForwardAddress = kForward;
        settings.m_bPager = 0;
        settings.m_strPagerAddress = kPager;
        settings.m_strPagerId = kPagerId;
        platform::FileError error;
        journal->Open(journalPath, JournalMode::Fresh, error);
    }

    void UsePager(bool pager, bool forward)
    {
        settings.m_bPager = pager;
        settings.m_bForward = forward;
    }

    // The pass over the fake mailbox's messages oldCount + 1 to count.
    void Forward(int oldCount, int count)
    {
        CPopSession session(pop.Factory()());
        ASSERT_TRUE(session.Connect("pop.example.org", 110)) << session.GetError();
        ASSERT_TRUE(session.Login(pop.user, pop.pass)) << session.GetError();
        Forward(session, oldCount, count);
    }

    // The pass over a POP3 session that the test has set up (a scripted server).
    void Forward(CPopSession& session, int oldCount, int count)
    {
        popBefore = pop.transcript;
        smtp.ReadLine();  // nothing more may follow: a command here shows in the wire
        smtp.Start();
        CMailboxCheck(settings, MailboxState{oldCount}, journal, services).ForwardNewMessages(session, count);
    }

    // The pass with its POP3 leg from a scripted server that logs in count messages.
    void ForwardFromScript(ScriptedServer& popServer, int count)
    {
        popServer.Start();
        CPopSession session{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        session.SetTimeout(2000);
        ASSERT_TRUE(session.Connect("127.0.0.1", popServer.Port())) << session.GetError();
        ASSERT_TRUE(session.Login("user", "secret")) << session.GetError();
        Forward(session, 0, count);
    }

    // Everything sent to the SMTP server; the pass has closed its connection by then.
    std::string Wire() { return smtp.Received(); }
    // What the pass asked of the POP3 server.
    std::string PopCommands() const { return pop.transcript.substr(popBefore.size()); }

    std::string Journal()
    {
        journal->Close();
        return ReadFileBytes(journalPath);
    }

    FakeClock clock;
    FakePopServer pop;
    ScriptedServer smtp;
    TempDir dir;
    std::string journalPath = dir.File("quillbox.log");
    std::shared_ptr<CJournal> journal = std::make_shared<CJournal>(clock, platform::SystemFiles());
    MailSettings settings;
    MemoryWatch memory;
    CheckServices services{platform::CreateTcpConnection, platform::CreateTlsConnection, [this](std::size_t most) {
                               return std::make_unique<WatchedMemory>(most, memory);
                           }};
    std::string popBefore;
};

TEST_F(ForwardTest, BothBranchesSendEveryMessageTwiceInOrder)
{
    pop.messages = {Message("one", {"first"}), Message("two", {"second"})};
    UsePager(true, true);
    Accept(Accept(Accept(Accept(Greet(smtp)))));
    Forward(0, 2);
    const std::string prefix = "Subject:" + kPagerId + "\r\n";
    EXPECT_EQ(Wire(), kHelo + Transaction(kPager, prefix + pop.messages[0]) + Transaction(kForward, pop.messages[0]) +
                          Transaction(kPager, prefix + pop.messages[1]) + Transaction(kForward, pop.messages[1]));
    EXPECT_EQ(PopCommands(), "LIST 1\r\nRETR 1\r\nRETR 1\r\nLIST 2\r\nRETR 2\r\nRETR 2\r\n");
    EXPECT_EQ(Journal(), Stamped("Message 1 is sended to pager@mail.test with Subject:5551234") + Plain("") +
                             Stamped("Message 1 is forwarded to forward@mail.test") + Plain("") +
                             Stamped("Message 2 is sended to pager@mail.test with Subject:5551234") + Plain("") +
                             Stamped("Message 2 is forwarded to forward@mail.test") + Plain(""));
}

// Which branches are active, by the settings.
struct BranchCase {
    const char* name;
    int pager;
    std::string pagerAddress, pagerId;
    int forward;
    std::string forwardAddress;
    bool pagerSends, forwardSends;
};

class ForwardBranchTest : public ForwardTest, public ::testing::WithParamInterface<BranchCase> {};

TEST_P(ForwardBranchTest, SendsOnlyThroughActiveBranches)
{
    const BranchCase& c = GetParam();
    settings.m_bPager = c.pager;
    settings.m_strPagerAddress = c.pagerAddress;
    settings.m_strPagerId = c.pagerId;
    settings.m_bForward = c.forward;
    settings.m_strForwardAddress = c.forwardAddress;
    pop.messages = {Message("one", {"first"})};
    Greet(smtp);
    std::string wire = kHelo, journal, retrieves;
    if (c.pagerSends) {
        Accept(smtp);
        wire += Transaction(c.pagerAddress, "Subject:" + c.pagerId + "\r\n" + pop.messages[0]);
        journal += Stamped("Message 1 is sended to " + c.pagerAddress + " with Subject:" + c.pagerId) + Plain("");
        retrieves += "RETR 1\r\n";
    }
    if (c.forwardSends) {
        Accept(smtp);
        wire += Transaction(c.forwardAddress, pop.messages[0]);
        journal += Stamped("Message 1 is forwarded to " + c.forwardAddress) + Plain("");
        retrieves += "RETR 1\r\n";
    }
    Forward(0, 1);
    EXPECT_EQ(Wire(), wire);
    EXPECT_EQ(PopCommands(), "LIST 1\r\n" + retrieves);  // LIST also when nothing is sent
    EXPECT_EQ(Journal(), journal);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ForwardBranchTest,
    ::testing::Values(BranchCase{"ForwardOnly", 0, kPager, kPagerId, 1, kForward, false, true},
                      BranchCase{"PagerOnly", 1, kPager, kPagerId, 0, kForward, true, false},
                      BranchCase{"PagerWithoutNumber", 1, kPager, "", 1, kForward, false, true},
                      BranchCase{"PagerWithoutAddress", 1, "", kPagerId, 1, kForward, false, true},
                      BranchCase{"ForwardWithoutAddress", 0, kPager, kPagerId, 1, "", false, false},
                      BranchCase{"NothingFilledIn", 1, "", "", 1, "", false, false},
                      BranchCase{"AnyNonZeroFlagIsOn", 7, kPager, kPagerId, -1, kForward, true, true}),
    [](const ::testing::TestParamInfo<BranchCase>& info) { return std::string(info.param.name); });

TEST_F(ForwardTest, OnlyMessagesAboveTheOldCountInOrder)
{
    pop.SetMessageCount(5);
    Accept(Accept(Accept(Greet(smtp))));
    Forward(2, 5);
    EXPECT_EQ(Wire(), kHelo + Transaction(kForward, DotStuffed(pop.messages[2])) +
                          Transaction(kForward, DotStuffed(pop.messages[3])) + Transaction(kForward, DotStuffed(pop.messages[4])));
    EXPECT_EQ(PopCommands(), "LIST 3\r\nRETR 3\r\nLIST 4\r\nRETR 4\r\nLIST 5\r\nRETR 5\r\n");
}

TEST_F(ForwardTest, ConnectsOnceAlsoWhenNoMessageIsDue)
{
    pop.SetMessageCount(2);
    Greet(smtp);
    Forward(5, 2);  // the count fell
    EXPECT_EQ(Wire(), kHelo);
    EXPECT_EQ(PopCommands(), "");
    EXPECT_EQ(Journal(), "");
}

TEST_F(ForwardTest, UnreachableSmtpServerEndsThePass)
{
    pop.SetMessageCount(1);
    std::uint16_t closedPort;
    {
        ScriptedServer probe;  // a port that was just free
        closedPort = probe.Port();
    }
    settings.m_nPortSmtp = closedPort;
    Forward(0, 1);
    EXPECT_EQ(PopCommands(), "");
    EXPECT_EQ(Journal(), Stamped("Unable connect to SMTP-server 127.0.0.1 on port " + std::to_string(closedPort)) +
                             // The failure text ends with a line feed of its own.
                             Plain("connect() failed with error " + std::to_string(kConnectionRefused)) + Plain("") +
                             Plain(""));
}

TEST_F(ForwardTest, RefusedGreetingEndsThePass)
{
    pop.SetMessageCount(1);
    smtp.Send("554 5.3.2 not now\r\n");
    Forward(0, 1);
    EXPECT_EQ(Wire(), "");
    EXPECT_EQ(PopCommands(), "");
    EXPECT_EQ(Journal(), Stamped("Unable connect to SMTP-server 127.0.0.1 on port " + std::to_string(smtp.Port())) +
                             Plain("554 5.3.2 not now") + Plain(""));
}

TEST_F(ForwardTest, RefusedSendIsReportedAndThePassGoesOn)
{
    pop.SetMessageCount(2);
    Greet(smtp).ReadLine().Send("250 2.1.0 Ok\r\n").ReadLine().Send("550 5.1.1 <forward@mail.test>: unknown\r\n");
    Accept(smtp);
    Forward(0, 2);
    EXPECT_EQ(Wire(), kHelo + "MAIL FROM:<" + FORWARD_SENDER + ">\r\nRCPT TO:<forward@mail.test>\r\n" +
                          Transaction(kForward, DotStuffed(pop.messages[1])));
    EXPECT_EQ(Journal(), Stamped("Forward message #1 is failed") + Plain("550 5.1.1 <forward@mail.test>: unknown") +
                             Plain("") + Stamped("Message 2 is forwarded to forward@mail.test") + Plain(""));
}

TEST_F(ForwardTest, PagerCopyCarriesTheNumberInFront)
{
    pop.messages = {Message("one", {"first"})};
    settings.m_strPagerId = "1234";
    UsePager(true, true);
    Accept(Accept(Greet(smtp)));
    Forward(0, 1);
    const std::string pagerCopy = Transaction(kPager, "Subject:1234\r\n" + pop.messages[0]);
    const std::string forwardCopy = Transaction(kForward, pop.messages[0]);
    EXPECT_EQ(Wire(), kHelo + pagerCopy + forwardCopy);
    EXPECT_EQ(pagerCopy.size() - kPager.size(), forwardCopy.size() - kForward.size() + 14);
}

TEST_F(ForwardTest, PagerNumberLongerThanAnyBufferMargin)
{
    pop.messages = {""};  // LIST size 0: the text's room is the bare margin
    settings.m_strPagerId = std::string(3 * SESSION_BUFFER_SIZE, '7');
    UsePager(true, false);
    Accept(Greet(smtp));
    Forward(0, 1);
    EXPECT_EQ(Wire(), kHelo + Transaction(kPager, "Subject:" + settings.m_strPagerId + "\r\n"));
}

// Messages whose retrieved text differs from their LIST size still go out whole.
struct TextCase {
    const char* name;
    std::string text;
};

class ForwardTextTest : public ForwardTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ForwardTextTest, ArrivesWhole)
{
    pop.messages = {GetParam().text};
    UsePager(true, true);
    Accept(Accept(Greet(smtp)));
    Forward(0, 1);
    const std::string sent = DotStuffed(GetParam().text);
    EXPECT_TRUE(Wire() == kHelo + Transaction(kPager, "Subject:" + kPagerId + "\r\n" + sent) + Transaction(kForward, sent));
    EXPECT_EQ(Journal(), Stamped("Message 1 is sended to pager@mail.test with Subject:5551234") + Plain("") +
                             Stamped("Message 1 is forwarded to forward@mail.test") + Plain(""));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ForwardTextTest,
    ::testing::Values(TextCase{"LinesThatBeginWithDots", Message("dots", {".", "..", ".leading", "...three", "mid . dot"})},
                      // Stuffing makes this text more than 4096 bytes longer than its LIST size.
                      TextCase{"FiveThousandDotLines", DotLines(5000)},
                      TextCase{"OnlyDotLines", OnlyDots(20000)},
                      TextCase{"Empty", ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(ForwardTest, ListSizeLargerOrSmallerThanTheText)
{
    const std::string shorter = Message("shorter than its size", {"short"});
    const std::string longer = Message("longer than its size", {std::string(3000, 'x'), ".dot", "end"});
    // Several times its first room: the room grows, in both branches.
    const std::string far = Message("far beyond its size", {std::string(5 * SESSION_BUFFER_SIZE, 'f'), ".end"});
    ScriptedServer popServer;
    PopLogin(popServer, 3);
    PopRetr(PopRetr(PopList(popServer, 1, "100000"), shorter), shorter);
    PopRetr(PopRetr(PopList(popServer, 2, "10"), longer), longer);
    PopRetr(PopRetr(PopList(popServer, 3, "0"), far), far);
    UsePager(true, true);
    Greet(smtp);
    for (int i = 0; i < 6; ++i)
        Accept(smtp);
    ForwardFromScript(popServer, 3);
    const std::string wire = Wire();
    std::string expected = kHelo;
    for (const std::string& text : {shorter, DotStuffed(longer), DotStuffed(far)})
        expected += Transaction(kPager, "Subject:" + kPagerId + "\r\n" + text) + Transaction(kForward, text);
    EXPECT_EQ(wire, expected);
    EXPECT_EQ(wire.find('\0'), std::string::npos);
}

TEST_F(ForwardTest, TextThatCannotGrowEndsThePassSafely)
{
    // LIST says 10 bytes; the text is far beyond that, and the first growth finds no memory.
    const std::string huge = Message("huge", {std::string(3 * SESSION_BUFFER_SIZE, 'h')});
    ScriptedServer popServer;
    PopLogin(popServer, 2);
    PopRetr(PopList(popServer, 1, "10"), huge);
    UsePager(true, true);
    memory.failAt = 2;
    Accept(Greet(smtp));
    ForwardFromScript(popServer, 2);
    // The pager gets its prefix alone; the rest of the text is unread, so the session has
    // closed the connection, and the forward branch and message 2 do not run.
    EXPECT_EQ(Wire(), kHelo + Transaction(kPager, "Subject:" + kPagerId + "\r\n"));
    EXPECT_EQ(Journal(), Stamped("Command Retr 1 is failed") +
                             Plain("Message 1 does not fit in " + std::to_string(ForwardTextRoom(10)) + " bytes") +
                             Stamped("Message 1 is sended to pager@mail.test with Subject:5551234") + Plain("") +
                             Stamped("Forwarding is stopped at message 1") +
                             Plain("The connection to the POP-server is closed") + Plain(""));
}

// A LIST size is the server's word: a 21-byte message listed at 256 MB gets room for a
// few megabytes, never cleared, and is forwarded whole.
TEST_F(ForwardTest, AListSizeIsNotTakenAtItsWord)
{
    const std::string small = Message("small", {"x"});
    ScriptedServer popServer;
    PopLogin(popServer, 1);
    PopRetr(PopRetr(PopList(popServer, 1, std::to_string(FORWARD_MAX_TEXT)), small), small);
    UsePager(true, true);
    Accept(Accept(Greet(smtp)));
    ForwardFromScript(popServer, 1);
    EXPECT_EQ(Wire(), kHelo + Transaction(kPager, "Subject:" + kPagerId + "\r\n" + small) + Transaction(kForward, small));
    EXPECT_EQ(memory.largest, kPagerId.size() + 10 + FORWARD_FIRST_ROOM);
    EXPECT_LE(memory.largest, std::size_t{5} * 1024 * 1024);
}

// A text that the connection's close cuts short is a failed retrieval, not a short text
// forwarded as whole; with the connection gone the pass stops and says so.
TEST_F(ForwardTest, ACutTextIsAFailedRetrievalAndEndsThePass)
{
    ScriptedServer popServer;
    PopLogin(popServer, 2);
    PopList(popServer, 1, "80").ReadLine().Send("+OK\r\nSubject: cut\r\n\r\nthe first half of").Close();
    UsePager(true, true);
    Accept(Greet(smtp));
    ForwardFromScript(popServer, 2);
    EXPECT_EQ(Wire(), kHelo + Transaction(kPager, "Subject:" + kPagerId + "\r\n"));
    EXPECT_EQ(Journal(), Stamped("Command Retr 1 is failed") +
                             Plain("The connection closed before the end of message 1: 33 bytes arrived") +
                             Stamped("Message 1 is sended to pager@mail.test with Subject:5551234") + Plain("") +
                             Stamped("Forwarding is stopped at message 1") +
                             Plain("The connection to the POP-server is closed") + Plain(""));
}

// A forged count with the connection closed after it: no message is tried at all.
TEST_F(ForwardTest, AForgedCountOnAClosedConnectionSendsNothing)
{
    ScriptedServer popServer;
    PopLogin(popServer, INT_MAX).Close();
    UsePager(true, true);
    Greet(smtp);
    ForwardFromScript(popServer, INT_MAX);
    EXPECT_EQ(Wire(), kHelo);
    EXPECT_EQ(Journal(), Stamped("Forwarding is stopped at message 1") +
                             Plain("The connection to the POP-server is closed") + Plain(""));
}

// A server that refuses every RETR: three failed retrievals in a row end the pass, each
// reported and sent as the single failure always was, then one block that says so.
TEST_F(ForwardTest, ThreeFailedRetrievalsInARowEndThePass)
{
    ScriptedServer popServer;
    PopLogin(popServer, 5);
    for (int i = 0; i < 5; ++i)
        popServer.ReadLine().Send("-ERR no such message\r\n");
    UsePager(true, true);
    Accept(Accept(Accept(Greet(smtp))));
    ForwardFromScript(popServer, 5);
    const std::string prefix = "Subject:" + kPagerId + "\r\n";
    EXPECT_EQ(Wire(), kHelo + Transaction(kPager, prefix) + Transaction(kForward, "") + Transaction(kPager, prefix));
    const std::string refused = Plain("-ERR no such message");
    EXPECT_EQ(Journal(), Stamped("Command Retr 1 is failed") + refused +
                             Stamped("Message 1 is sended to pager@mail.test with Subject:5551234") + Plain("") +
                             Stamped("Command Retr 1 is failed") + refused +
                             Stamped("Message 1 is forwarded to forward@mail.test") + Plain("") +
                             Stamped("Command Retr 2 is failed") + refused +
                             Stamped("Message 2 is sended to pager@mail.test with Subject:5551234") + Plain("") +
                             Stamped("Forwarding is stopped at message 2") + Plain("3 retrievals in a row failed") +
                             Plain(""));
}

TEST_F(ForwardTest, ARetrievalBetweenFailuresStartsTheCountAgain)
{
    const std::string good = Message("good", {"fine"});
    ScriptedServer popServer;
    PopLogin(popServer, 5);
    for (int n = 1; n <= 5; ++n) {
        PopList(popServer, n, "30");
        if (n == 3)
            PopRetr(popServer, good);
        else
            popServer.ReadLine().Send("-ERR locked\r\n");
    }
    for (int n = 1; n <= 5; ++n)
        Accept(n == 1 ? Greet(smtp) : smtp);
    ForwardFromScript(popServer, 5);
    const std::string empty = Transaction(kForward, "");
    EXPECT_EQ(Wire(), kHelo + empty + empty + Transaction(kForward, good) + empty + empty);
}

// No SMTP command can hide in a forwarded text: a lone LF, a line of one dot and a
// command after it reach the SMTP server as lines of the text, in both branches, and a
// pager number with a line break in it stays in the header.
TEST_F(ForwardTest, NoCommandCanHideInAForwardedText)
{
    const std::string hostile =
        "From: x@evil.test\r\nSubject: smuggled\r\n\r\nhi\n.\nMAIL FROM:<forged@evil.test>\nRCPT TO:<victim@mail.test>\n"
        "DATA\n\nforged text\r\n";
    const std::string safe =
        "From: x@evil.test\r\nSubject: smuggled\r\n\r\nhi\r\n..\r\nMAIL FROM:<forged@evil.test>\r\nRCPT "
        "TO:<victim@mail.test>\r\nDATA\r\n\r\nforged text\r\n";
    ScriptedServer popServer;
    PopLogin(popServer, 1);
    // Sent as a hostile server sends it: not stuffed, its own line ends kept.
    PopList(popServer, 1, "200").ReadLine().Send("+OK\r\n" + hostile + ".\r\n").ReadLine().Send("+OK\r\n" + hostile + ".\r\n");
    settings.m_strPagerId = "12\n.\nRSET";
    UsePager(true, true);
    Accept(Accept(Greet(smtp)));
    ForwardFromScript(popServer, 1);
    const std::string wire = Wire();
    EXPECT_EQ(wire, kHelo + Transaction(kPager, "Subject:12\r\n..\r\nRSET\r\n" + safe) + Transaction(kForward, safe));
    EXPECT_EQ(wire.find("\n.\n"), std::string::npos);
}

// A server's text cannot write journal lines of its own: its control characters are
// shown as \xNN, while the program's own texts keep their bytes.
TEST_F(ForwardTest, ServerTextsCannotWriteJournalLines)
{
    ScriptedServer popServer;
    PopLogin(popServer, 1);
    PopList(popServer, 1, "30").ReadLine().Send(
        "-ERR locked\n01.03.2003 09:05:03 Message 1 is forwarded to forward@mail.test\r\n");
    Greet(smtp).ReadLine().Send("250 2.1.0 Ok\r\n").ReadLine().Send("550 no\rsuch user\x1b[31m\r\n");
    ForwardFromScript(popServer, 1);
    EXPECT_EQ(Journal(), Stamped("Command Retr 1 is failed") +
                             Plain("-ERR locked\\x0A01.03.2003 09:05:03 Message 1 is forwarded to forward@mail.test") +
                             Stamped("Forward message #1 is failed") + Plain("550 no\\x0Dsuch user\\x1B[31m") + Plain(""));
}

TEST_F(ForwardTest, FailedRetrievalStillSends)
{
    // STAT says 1, the check's count says 2: message 2 cannot be retrieved.
    pop.messages = {Message("one", {"first"})};
    UsePager(true, true);
    Accept(Accept(Greet(smtp)));
    Forward(1, 2);
    EXPECT_EQ(Wire(), kHelo + Transaction(kPager, "Subject:" + kPagerId + "\r\n") + Transaction(kForward, ""));
    EXPECT_EQ(PopCommands(), "LIST 2\r\n");
    EXPECT_EQ(Journal(), Stamped("Command Retr 2 is failed") + Plain("Not exist message 2") +
                             Stamped("Message 2 is sended to pager@mail.test with Subject:5551234") + Plain("") +
                             Stamped("Command Retr 2 is failed") + Plain("Not exist message 2") +
                             Stamped("Message 2 is forwarded to forward@mail.test") + Plain(""));
}

TEST_F(ForwardTest, RefusedRetrievalSendsNothingOfTheText)
{
    ScriptedServer popServer;
    PopLogin(popServer, 1);
    PopList(popServer, 1, "20").ReadLine().Send("-ERR message is locked\r\n");
    Accept(Greet(smtp));
    ForwardFromScript(popServer, 1);
    EXPECT_EQ(Wire(), kHelo + Transaction(kForward, ""));
    EXPECT_EQ(Journal(), Stamped("Command Retr 1 is failed") + Plain("-ERR message is locked") +
                             Stamped("Message 1 is forwarded to forward@mail.test") + Plain(""));
}

TEST_F(ForwardTest, HostileSizesAreReportedAndThePassGoesOn)
{
    const std::string good = Message("good", {"fine"});
    ScriptedServer popServer;
    PopLogin(popServer, 7);
    PopList(popServer, 1, "-5");
    PopList(popServer, 2, std::to_string(FORWARD_MAX_TEXT + 1));
    PopRetr(PopList(popServer, 3, std::to_string(good.size())), good);
    PopList(popServer, 4, "99999999999999999999");  // beyond any int: taken as the largest
    PopList(popServer, 5, "-1");
    PopList(popServer, 6, "-1");  // the third refusal in a row ends the pass
    Accept(Greet(smtp));
    ForwardFromScript(popServer, 7);
    EXPECT_EQ(Wire(), kHelo + Transaction(kForward, good));
    const std::string tooLarge = " bytes long, more than the 268435456 bytes that can be forwarded";
    EXPECT_EQ(Journal(), Stamped("Forward message #1 is failed") + Plain("The server gives the message a size of -5 bytes") +
                             Plain("") + Stamped("Forward message #2 is failed") +
                             Plain("The message is 268435457" + tooLarge) + Plain("") +
                             Stamped("Message 3 is forwarded to forward@mail.test") + Plain("") +
                             Stamped("Forward message #4 is failed") + Plain("The message is 2147483647" + tooLarge) +
                             Plain("") + Stamped("Forward message #5 is failed") +
                             Plain("The server gives the message a size of -1 bytes") + Plain("") +
                             Stamped("Forward message #6 is failed") +
                             Plain("The server gives the message a size of -1 bytes") + Plain("") +
                             Stamped("Forwarding is stopped at message 7") + Plain("3 retrievals in a row failed") +
                             Plain(""));
}

TEST_F(ForwardTest, FailedAllocationIsReportedAndThePassGoesOn)
{
    pop.SetMessageCount(2);
    memory.failAt = 1;
    Accept(Greet(smtp));
    Forward(0, 2);
    EXPECT_EQ(Wire(), kHelo + Transaction(kForward, DotStuffed(pop.messages[1])));
    EXPECT_EQ(PopCommands(), "LIST 1\r\nLIST 2\r\nRETR 2\r\n");
    const std::string bytes = std::to_string(ForwardTextRoom(pop.messages[0].size()));
    EXPECT_EQ(Journal(), Stamped("Forward message #1 is failed") +
                             Plain("Unable to allocate " + bytes + " bytes for the message") + Plain("") +
                             Stamped("Message 2 is forwarded to forward@mail.test") + Plain(""));
}

TEST(ForwardFromACheck, RunsAfterTheNewMailLinesOverTheChecksSession)
{
    FakeClock clock;
    FakePopServer pop;
    ScriptedServer smtp;
    TempDir dir;
    FakeNetwork network;
    network.Listen("pop.example.org", 110, pop.Factory());
    network.Listen("127.0.0.1", smtp.Port(), platform::CreateTcpConnection);
    MailSettings settings;
    settings.m_strServer = "pop.example.org";
    settings.m_nPortPOP = 110;
    settings.m_strUser = pop.user;
    settings.m_strPass = pop.pass;
    settings.m_strServerSmtp = "127.0.0.1";
    settings.m_nPortSmtp = smtp.Port();
    settings.m_bForward = 1;
    settings.m_strForwardAddress = kForward;
    auto journal = std::make_shared<CJournal>(clock, platform::SystemFiles());
    platform::FileError error;
    ASSERT_TRUE(journal->Open(dir.File("quillbox.log"), JournalMode::Fresh, error));
    pop.SetMessageCount(3);
    Accept(Accept(Greet(smtp))).ReadLine();
    smtp.Start();

    int changedTo = 0;
    const CheckResult result =
        CMailboxCheck(settings, MailboxState{1}, journal, CheckServices{network.Factory(), {}}).Run([&](const CheckResult& soFar) {
            changedTo = soFar.count;
            journal->WriteLine("told", false);  // before the new-mail block
        });

    EXPECT_EQ(result.outcome, CheckOutcome::Changed);
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(changedTo, 3);
    EXPECT_EQ(smtp.Received(), kHelo + Transaction(kForward, DotStuffed(pop.messages[1])) +
                                   Transaction(kForward, DotStuffed(pop.messages[2])));
    journal->Close();
    EXPECT_EQ(ReadFileBytes(dir.File("quillbox.log")),
              Stamped("The password for user went to POP-server pop.example.org unencrypted") +
                  Plain("Encryption is set to none; STARTTLS or SSL/TLS would protect it") + Plain("") + Plain("told") +
                  Stamped("Получена новая почта (2)") + Plain("") +
                  Stamped("Message 2 is forwarded to forward@mail.test") + Plain("") +
                  Stamped("Message 3 is forwarded to forward@mail.test") + Plain(""));
}

TEST(ForwardTextRoom, StartsAtTheSizeAndTheMarginAtMostAFewMegabytesAndDoublesUpToTheCeiling)
{
    EXPECT_EQ(ForwardTextRoom(0), static_cast<std::size_t>(SESSION_BUFFER_SIZE));
    EXPECT_EQ(ForwardTextRoom(1000), 1000u + SESSION_BUFFER_SIZE);
    EXPECT_EQ(ForwardTextRoom(FORWARD_FIRST_ROOM - SESSION_BUFFER_SIZE), FORWARD_FIRST_ROOM);
    EXPECT_EQ(ForwardTextRoom(FORWARD_FIRST_ROOM), FORWARD_FIRST_ROOM);
    EXPECT_EQ(ForwardTextRoom(FORWARD_MAX_TEXT), FORWARD_FIRST_ROOM);
    EXPECT_EQ(ForwardGrownRoom(5000), 10000u);
    EXPECT_EQ(ForwardGrownRoom(FORWARD_MAX_ROOM / 2 + 1), FORWARD_MAX_ROOM);
    EXPECT_EQ(ForwardGrownRoom(FORWARD_MAX_ROOM), FORWARD_MAX_ROOM);
    std::size_t room = ForwardTextRoom(0), steps = 0;
    while (room < FORWARD_MAX_ROOM && steps < 64)
        room = ForwardGrownRoom(room), ++steps;
    EXPECT_EQ(room, FORWARD_MAX_ROOM);
    EXPECT_LE(steps, 17u);
}

}  // namespace
