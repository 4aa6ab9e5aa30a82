#include "mail/SmtpSession.h"
#include "platform/Tls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/Connection.h"
#include "servers/ScriptedServer.h"

namespace {

const std::string kGreeting = "220 mail.test ESMTP\r\n";
const std::string kHello = "250 mail.test\r\n";

std::string Repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// One scripted server and one session that talks to it.
class SmtpSessionTest : public ::testing::Test {
protected:
    SmtpSessionTest() { session->SetTimeout(2000); }

    bool Connect()
    {
        server.Start();
        return session->Connect("127.0.0.1", server.Port(), "Quillbox");
    }

    // The greeting and the reply to HELO, as a server that accepts us sends them.
    ScriptedServer& Greet() { return server.Send(kGreeting).ReadLine().Send(kHello); }

    // The server side of one accepted mail transaction.
    ScriptedServer& Accept()
    {
        return server.ReadLine().Send("250 2.1.0 Ok\r\n").ReadLine().Send("250 2.1.5 Ok\r\n")
            .ReadLine().Send("354 End data with <CR><LF>.<CR><LF>\r\n")
            .ReadUntil("\r\n.\r\n").Send("250 2.0.0 Ok: queued\r\n");
    }

    bool Send(const std::string& data) { return session->SendMail("from@mail.test", "to@mail.test", data.data(), data.size()); }

    static std::string Transaction(const std::string& data)
    {
        return "MAIL FROM:<from@mail.test>\r\nRCPT TO:<to@mail.test>\r\nDATA\r\n" + data + "\r\n.\r\n";
    }

    // Everything the client sent, once the session has been destroyed (which closes the
    // connection, the only way the conversation ends).
    std::string Transcript()
    {
        session.reset();
        return server.Received();
    }

    ScriptedServer server;
    std::unique_ptr<CSmtpSession> session = std::make_unique<CSmtpSession>(platform::CreateTcpConnection());
};

TEST_F(SmtpSessionTest, ConnectsWithHeloAndSendsAMessage)
{
    Greet();
    Accept().ReadLine();  // anything after the message would show here
    ASSERT_TRUE(Connect()) << session->GetError();
    EXPECT_EQ(session->GetError(), "250 mail.test");
    ASSERT_TRUE(Send("Subject: hi\r\n\r\nbody\r\n")) << session->GetError();
    EXPECT_EQ(session->GetError(), "250 2.0.0 Ok: queued");
    EXPECT_EQ(Transcript(), "HELO Quillbox\r\n" + Transaction("Subject: hi\r\n\r\nbody\r\n"));
}

TEST_F(SmtpSessionTest, RefusedGreetingSendsNothing)
{
    server.Send("554 5.3.2 not now\r\n").ReadLine();
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session->GetError(), "554 5.3.2 not now");
    EXPECT_EQ(Transcript(), "");
}

TEST_F(SmtpSessionTest, RefusedHeloFails)
{
    server.Send(kGreeting).ReadLine().Send("501 5.5.4 bad name\r\n");
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session->GetError(), "501 5.5.4 bad name");
}

// Replies as the network may deliver them: whole, split, in several lines.
struct ReplyCase {
    const char* name;
    std::string greeting;  // sent as the server's first bytes
    bool eachByte;         // one send per byte
    bool connects;
    std::string text;      // GetError() after Connect
};

class SmtpReplyTest : public SmtpSessionTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(SmtpReplyTest, ReadsTheWholeReply)
{
    const ReplyCase& c = GetParam();
    if (c.eachByte)
        server.SendEachByte(c.greeting);
    else
        server.Send(c.greeting);
    server.ReadLine().Send(kHello);
    EXPECT_EQ(Connect(), c.connects) << session->GetError();
    EXPECT_EQ(session->GetError(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SmtpReplyTest,
    ::testing::Values(
        ReplyCase{"OneLine", kGreeting, false, true, "250 mail.test"},
        ReplyCase{"SplitIntoSingleBytes", kGreeting, true, true, "250 mail.test"},
        ReplyCase{"TwoLineGreetingInOneReceive", "220-mail.test ESMTP\r\n220 welcome\r\n", false, true, "250 mail.test"},
        ReplyCase{"TwoLineGreetingByteByByte", "220-mail.test ESMTP\r\n220 welcome\r\n", true, true, "250 mail.test"},
        ReplyCase{"MultiLineRefusalJoinedBySpaces", "554-mail.test\r\n554-no service\r\n554 go away\r\n", false, false,
                  "554-mail.test 554-no service 554 go away"},
        ReplyCase{"MixedCodesFail", "220-mail.test\r\n554 changed my mind\r\n", false, false, "220-mail.test 554 changed my mind"},
        ReplyCase{"BareLineFeed", "220 mail.test\n", false, true, "250 mail.test"},
        ReplyCase{"TooShortForACode", "22\r\n", false, false, "22"}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(SmtpSessionTest, TwoLineGreetingInTwoReceivesSucceeds)
{
    server.Send("220-mail.test ESMTP\r\n").Pause(100).Send("220 welcome\r\n").ReadLine().Send(kHello);
    ASSERT_TRUE(Connect()) << session->GetError();
    EXPECT_EQ(server.Received(), "HELO Quillbox\r\n");
}

TEST_F(SmtpSessionTest, ReplySplitInTheMiddleOfItsLineEnd)
{
    server.Send("220 mail.test\r").Pause(100).Send("\n").ReadLine().Send("250-mail.test").Pause(50).Send("\r\n250 ").Pause(50).Send("8BITMIME\r\n");
    ASSERT_TRUE(Connect()) << session->GetError();
    EXPECT_EQ(session->GetError(), "250-mail.test 250 8BITMIME");
}

TEST_F(SmtpSessionTest, BytesAfterALineEndAreTheNextReply)
{
    // The greeting and the HELO reply arrive together; the second must not be lost.
    server.Send(kGreeting + kHello).ReadLine();
    ASSERT_TRUE(Connect()) << session->GetError();
    EXPECT_EQ(session->GetError(), "250 mail.test");
}

TEST_F(SmtpSessionTest, LineLongerThanTheBufferIsCutAndSkipped)
{
    const std::string longLine = "220 " + std::string(3 * SESSION_BUFFER_SIZE, 'x');
    server.Send(longLine + "\r\n").ReadLine().Send(kHello);
    ASSERT_TRUE(Connect()) << session->GetError();
    EXPECT_EQ(session->GetError(), "250 mail.test");  // the rest of the long line was not a reply
}

TEST_F(SmtpSessionTest, LongLineKeepsItsFirstBytes)
{
    const std::string longLine = "554 " + std::string(2 * SESSION_BUFFER_SIZE, 'x');
    server.Send(longLine + "\r\n");
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session->GetError(), longLine.substr(0, SESSION_BUFFER_SIZE - 2));
}

TEST_F(SmtpSessionTest, RefusedRecipientThenNextMailStartsAfresh)
{
    Greet().ReadLine().Send("250 2.1.0 Ok\r\n").ReadLine().Send("550 5.1.1 <to@mail.test>: unknown\r\n");
    Accept().ReadLine();
    ASSERT_TRUE(Connect());
    EXPECT_FALSE(Send("first\r\n"));
    EXPECT_EQ(session->GetError(), "550 5.1.1 <to@mail.test>: unknown");
    EXPECT_TRUE(Send("second\r\n")) << session->GetError();
    EXPECT_EQ(Transcript(),
              "HELO Quillbox\r\nMAIL FROM:<from@mail.test>\r\nRCPT TO:<to@mail.test>\r\n" + Transaction("second\r\n"));
}

TEST_F(SmtpSessionTest, RefusedSenderAndRefusedDataStop)
{
    Greet().ReadLine().Send("553 5.7.1 sender refused\r\n");
    server.ReadLine().Send("250 Ok\r\n").ReadLine().Send("250 Ok\r\n").ReadLine().Send("451 4.3.0 try later\r\n").ReadLine();
    ASSERT_TRUE(Connect());
    EXPECT_FALSE(Send("x"));
    EXPECT_EQ(session->GetError(), "553 5.7.1 sender refused");
    EXPECT_FALSE(Send("x"));
    EXPECT_EQ(session->GetError(), "451 4.3.0 try later");
    EXPECT_EQ(Transcript(), "HELO Quillbox\r\nMAIL FROM:<from@mail.test>\r\n"
                                 "MAIL FROM:<from@mail.test>\r\nRCPT TO:<to@mail.test>\r\nDATA\r\n");
}

// What goes on the wire for a message: its bytes, then the end of data. A text of CR LF
// lines goes out exactly as given; a text that could end the data early (a lone LF or
// CR that a server takes for a line end, a line of one dot, a last line without its line
// end) goes out so that only the end of data ends it, and no line of it is a command.
struct DataCase {
    const char* name;
    std::string data;
    std::string wire;  // what follows DATA's reply, before the end of data
};

class SmtpDataTest : public SmtpSessionTest, public ::testing::WithParamInterface<DataCase> {};

TEST_P(SmtpDataTest, SendsTheTextInTransmissionForm)
{
    Greet();
    Accept().ReadLine();
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Send(GetParam().data)) << session->GetError();
    const std::string transcript = Transcript();
    EXPECT_TRUE(transcript == "HELO Quillbox\r\n" + Transaction(GetParam().wire))
        << transcript.substr(0, 400) << "\nexpected the text\n" << GetParam().wire.substr(0, 400);
    // Only the end of data ends the text.
    EXPECT_EQ(transcript.find("\r\n.\r\n"), transcript.size() - 5);
}

DataCase Unchanged(const char* name, const std::string& data) { return {name, data, data}; }

INSTANTIATE_TEST_SUITE_P(
    Messages, SmtpDataTest,
    ::testing::Values(
        Unchanged("LengthZero", ""), Unchanged("EndsWithLineEnd", "Subject: a\r\n\r\nlast line\r\n"),
        Unchanged("DoubledLeadingDots", "Subject: dots\r\n\r\n..\r\n..leading dot\r\n...two\r\n"),
        Unchanged("BinaryBytes", std::string("a\0b\xff\r\n", 6)),
        Unchanged("LargerThanTheBuffer", std::string(10 * SESSION_BUFFER_SIZE, 'm') + "\r\n"),
        Unchanged("ManySendsLong", Repeated(std::string(78, 'l') + "\r\n..dot\r\n", 4000)),
        DataCase{"NoFinalLineEnd", "Subject: a\r\n\r\nlast line", "Subject: a\r\n\r\nlast line\r\n"},
        // The smuggling class: after a lone LF or CR a line of one dot, then a command.
        DataCase{"LoneLfsAroundADot", "Subject: x\r\n\r\nhi\n.\nMAIL FROM:<forged@evil.test>\r\n",
                 "Subject: x\r\n\r\nhi\r\n..\r\nMAIL FROM:<forged@evil.test>\r\n"},
        DataCase{"LoneCrsAroundADot", "hi\r.\rRCPT TO:<forged@evil.test>\r\n", "hi\r\n..\r\nRCPT TO:<forged@evil.test>\r\n"},
        DataCase{"LoneLfThenCrLf", "hi\n.\r\nDATA\r\n", "hi\r\n..\r\nDATA\r\n"},
        // A text cut right after the dot of an end line: "." would be sent as a command.
        DataCase{"CutAfterTheDotOfAnEndLine", "Subject: x\r\n\r\nbody\r\n.", "Subject: x\r\n\r\nbody\r\n..\r\n"},
        DataCase{"LineOfOneDotInside", "a\r\n.\r\nMAIL FROM:<forged@evil.test>\r\n", "a\r\n..\r\nMAIL FROM:<forged@evil.test>\r\n"},
        DataCase{"FirstLineOfOneDot", ".\r\nb\r\n", "..\r\nb\r\n"}, DataCase{"OnlyADot", ".", "..\r\n"},
        DataCase{"DotsAfterLoneLfsAreDoubled", "a\n.b\n..c\r\n", "a\r\n..b\r\n...c\r\n"},
        DataCase{"CrBeforeCrLf", "a\r\r\nb\r\n", "a\r\n\r\nb\r\n"}, DataCase{"LoneCrAtTheEnd", "a\r", "a\r\n"},
        DataCase{"OnlyLoneLfs", "\n\n", "\r\n\r\n"},
        DataCase{"ManyLoneLfsInALargeText", Repeated("line\n", 30000), Repeated("line\r\n", 30000)},
        DataCase{"LongRunsBetweenLoneLfs", Repeated(std::string(20000, 'r') + "\n", 20),
                 Repeated(std::string(20000, 'r') + "\r\n", 20)}),
    [](const ::testing::TestParamInfo<DataCase>& info) { return std::string(info.param.name); });

TEST_F(SmtpSessionTest, ServerClosingAfterOneMessage)
{
    Greet();
    Accept().Close();
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Send("one\r\n")) << session->GetError();
    server.Received();  // the server has closed
    EXPECT_FALSE(Send("two\r\n"));
    const std::string error = session->GetError();
    EXPECT_TRUE(error.empty() || error.rfind("sending command MAIL FROM:<from@mail.test> is failed with WinSock error #", 0) == 0)
        << error;
}

TEST_F(SmtpSessionTest, SilentServerTimesOut)
{
    server.Stall();
    session->SetTimeout(200);
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session->GetError(), "recv() is failed with WinSock error #" + std::to_string(platform::TimedOutErrorNumber()));
}

TEST_F(SmtpSessionTest, TricklingReplyTimesOutAsAWhole)
{
    // One byte every 40 ms never completes within 200 ms, although no single wait runs out.
    for (int i = 0; i < 20; ++i)
        server.Send("2").Pause(40);
    server.Stall();
    session->SetTimeout(200);
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session->GetError(), "recv() is failed with WinSock error #" + std::to_string(platform::TimedOutErrorNumber()));
}

TEST_F(SmtpSessionTest, SilentAfterDataTimesOut)
{
    Greet().ReadLine().Send("250 Ok\r\n").ReadLine().Send("250 Ok\r\n").ReadLine().Send("354 go\r\n").Stall();
    ASSERT_TRUE(Connect());
    session->SetTimeout(200);
    EXPECT_FALSE(Send("x\r\n"));
    EXPECT_EQ(session->GetError(), "recv() is failed with WinSock error #" + std::to_string(platform::TimedOutErrorNumber()));
}

// A server that takes the text slowly but never lets one wait run out: 4 KB every 10 ms.
class SlowReader final : public platform::Connection {
public:
    explicit SlowReader(std::unique_ptr<platform::Connection> inner) : m_inner(std::move(inner)) {}
    platform::ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        return m_inner->Connect(host, port, timeoutMs);
    }
    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        return m_inner->SendAll(data, length, timeoutMs);
    }
    // The text: 4 KB a send, each after a pause; a wait shorter than that runs out.
    long Send(const char* data, std::size_t length, int timeoutMs) override
    {
        if (timeoutMs < kPauseMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            m_timedOut = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
        const std::size_t piece = std::min(kPiece, length);
        return m_inner->SendAll(data, piece, timeoutMs) ? static_cast<long>(piece) : -1;
    }
    long Receive(char* buffer, std::size_t room, int timeoutMs) override { return m_inner->Receive(buffer, room, timeoutMs); }
    void Close() override { m_inner->Close(); }
    bool IsOpen() const override { return m_inner->IsOpen(); }
    int LastError() const override { return m_timedOut ? platform::TimedOutErrorNumber() : m_inner->LastError(); }
    platform::FailureCause LastFailureCause() const override
    {
        return m_timedOut ? platform::FailureCause::TimedOut : m_inner->LastFailureCause();
    }

private:
    static constexpr std::size_t kPiece = 4096;
    static constexpr int kPauseMs = 10;
    std::unique_ptr<platform::Connection> m_inner;
    bool m_timedOut = false;
};

// The whole text must go within the time-out and its bytes at the least rate: here 0.1 s
// and 4 MB a second, so that the 400 KB a second of the server above fall behind.
TEST_F(SmtpSessionTest, ATextTakenTooSlowlyEndsWithinTheTimeOutAndTheLeastRate)
{
    session = std::make_unique<CSmtpSession>(std::make_unique<SlowReader>(platform::CreateTcpConnection()));
    Greet().ReadLine().Send("250 Ok\r\n").ReadLine().Send("250 Ok\r\n").ReadLine().Send("354 go\r\n").Stall();
    ASSERT_TRUE(Connect());
    session->SetTimeout(100);
    session->SetLeastRate(4 * 1024 * 1024);
    const std::string text = Repeated(std::string(1022, 's') + "\r\n", 1024);  // 1 MB: 2.5 s at that speed
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Send(text));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const std::string error = session->GetError();
    const std::string begin = "The message is not sent in time: ";
    ASSERT_EQ(error.rfind(begin, 0), 0u) << error;
    // What went before the end: some of the text, counted send by send.
    const std::size_t sent = std::stoul(error.substr(begin.size()));
    EXPECT_GT(sent, 0u) << error;
    EXPECT_LT(sent, text.size()) << error;
    EXPECT_EQ(sent % 4096, 0u) << error;
    EXPECT_NE(error.find(" bytes in "), std::string::npos) << error;
    EXPECT_NE(error.find(" s, less than 4194304 bytes a second after the first 0.1 s"), std::string::npos) << error;
    EXPECT_LT(took.count(), 1000);
}

// A reply that comes after the time-out must not answer the next command: the session
// has closed the connection, and the next mail fails at once with nothing sent. The
// server would go on as if nothing had happened.
class SmtpLateReplyTest : public SmtpSessionTest {
protected:
    void ExpectTheNextMailSendsNothing(const std::string& sentByTheFirst)
    {
        Accept();
        ASSERT_TRUE(Connect());
        session->SetTimeout(200);
        EXPECT_FALSE(Send("one\r\n"));
        EXPECT_EQ(session->GetError(), "recv() is failed with WinSock error #" + std::to_string(platform::TimedOutErrorNumber()));
        EXPECT_FALSE(Send("two\r\n"));
        const std::string error = session->GetError();
        EXPECT_EQ(error.rfind("sending command MAIL FROM:<from@mail.test> is failed with WinSock error #", 0), 0u) << error;
        EXPECT_EQ(Transcript(), "HELO Quillbox\r\n" + sentByTheFirst);
    }
};

TEST_F(SmtpLateReplyTest, ToTheEndOfData)
{
    Greet().ReadLine().Send("250 Ok\r\n").ReadLine().Send("250 Ok\r\n").ReadLine().Send("354 go\r\n")
        .ReadUntil("\r\n.\r\n").Pause(300).Send("250 queued\r\n");
    ExpectTheNextMailSendsNothing(Transaction("one\r\n"));
}

TEST_F(SmtpLateReplyTest, ToMailFrom)
{
    Greet().ReadLine().Pause(300).Send("250 Ok\r\n");
    ExpectTheNextMailSendsNothing("MAIL FROM:<from@mail.test>\r\n");
}

// A transaction whose addresses cannot go out in their commands is not begun: no MAIL
// FROM is left open for the next mail to meet.
TEST_F(SmtpSessionTest, AddressesThatCannotGoOutSendNothing)
{
    const std::string longAddress = std::string(SESSION_MAX_COMMAND, 'a') + "@mail.test";
    const struct {
        const char* what;
        std::string from, to;
        std::string text;
    } cases[] = {
        {"a recipient too long", "from@mail.test", longAddress, "sending command RCPT TO: is failed: longer than 4093 bytes"},
        {"a sender too long", longAddress, "to@mail.test", "sending command MAIL FROM: is failed: longer than 4093 bytes"},
        {"a recipient that smuggles a command", "from@mail.test", "to@mail.test>\r\nRCPT TO:<other@mail.test",
         "sending command RCPT TO: is failed: it holds a line break"},
        {"a sender with a lone LF", "from@mail.test>\nDATA", "to@mail.test",
         "sending command MAIL FROM: is failed: it holds a line break"},
        {"a recipient with a lone CR", "from@mail.test", "to@mail.test\r", "sending command RCPT TO: is failed: it holds a line break"},
    };
    Greet();
    Accept().ReadLine();
    ASSERT_TRUE(Connect());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(session->SendMail(c.from, c.to, "x", 1));
        EXPECT_EQ(session->GetError(), c.text);
        EXPECT_EQ(session->GetFailureKind(), FailureKind::BadArgument);
    }
    // The conversation is still in step: the next mail goes through.
    ASSERT_TRUE(Send("ok\r\n")) << session->GetError();
    EXPECT_EQ(Transcript(), "HELO Quillbox\r\n" + Transaction("ok\r\n"));
}

TEST_F(SmtpSessionTest, LongestCommandFits)
{
    // "RCPT TO:<" + address + ">" of exactly 4093 bytes still goes out.
    const std::string address = std::string(SESSION_MAX_COMMAND - 10 - 10, 'a') + "@mail.test";
    ASSERT_EQ(("RCPT TO:<" + address + ">").size(), static_cast<std::size_t>(SESSION_MAX_COMMAND));
    Greet().ReadLine().Send("250 Ok\r\n").ReadLine().Send("550 no\r\n");
    ASSERT_TRUE(Connect());
    EXPECT_FALSE(session->SendMail("from@mail.test", address, "x", 1));
    EXPECT_EQ(session->GetError(), "550 no");
}

TEST(SmtpSessionConnect, ReportsRefusedAndUnresolvedHosts)
{
    std::uint16_t closedPort;
    {
        ScriptedServer probe;  // a port that was just free
        closedPort = probe.Port();
    }
    CSmtpSession refused{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    refused.SetTimeout(2000);
    EXPECT_FALSE(refused.Connect("127.0.0.1", closedPort, "Quillbox"));
    const std::string error = refused.GetError();
    EXPECT_EQ(error.rfind("connect() failed with error ", 0), 0u) << error;
    EXPECT_EQ(error.back(), '\n');

    CSmtpSession unresolved{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    unresolved.SetTimeout(2000);
    EXPECT_FALSE(unresolved.Connect("no-such-host.invalid", 25, "Quillbox"));
    EXPECT_EQ(unresolved.GetError().rfind("gethostbyname(\"no-such-host.invalid\") failed with error ", 0), 0u)
        << unresolved.GetError();
}

}  // namespace
