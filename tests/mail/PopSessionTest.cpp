/*
 * Drives a CPopSession through whole POP3 conversations and checks three things at each step: what
 * the call returned, the text GetError holds, and the exact bytes that reached the server. Most
 * tests queue a script on a ScriptedServer, connect to it over loopback, act, and read the
 * received bytes after closing the session. FaultyConnection wraps a real connection to inject
 * failures and count closes, while GreedyConnection replaces the network to control and record
 * each receive. Variants of one rule live in tables: a case struct, a fixture, one TEST_P body,
 * and an instantiation that names the cases.
 */
#include "mail/PopSession.h"
#include "platform/Tls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "servers/ScriptedServer.h"

namespace {

// Long enough to outlast the 30 ms pauses in the scripts. Tests that want a time-out set a shorter
// one themselves.
constexpr int kTestTimeoutMs = 3000;
const std::string kUser = "test";
const std::string kPass = "s3cr3t-pw";
// The bytes of a complete login. Login sends STAT itself to learn the message count, so tests of
// later commands append their own lines to this.
const std::string kLoginSent = "USER test\r\nPASS s3cr3t-pw\r\nSTAT\r\n";

// The number is passed in because the time-out error differs by platform; callers take it from
// platform::TimedOutErrorNumber.
std::string RecvFailed(int error) { return "recv() is failed with WinSock error #" + std::to_string(error); }

// A real TCP connection with faults on demand: a fixed connect result, a failing send
// of a command that begins with a given text, and a count of the closes that closed.
class FaultyConnection : public platform::Connection {
public:
    // Lives in the test, outside the connection. The session owns the connection, so this is how a
    // test changes a fault in mid-conversation and still reads closes after the session is
    // destroyed.
    struct Faults {
        platform::ConnectResult connect = platform::ConnectResult::Connected;
        int connectError = 0;
        std::string failSendOf;  // commands beginning with this fail to send
        int sendError = 10054;
        int closes = 0;          // closes of an open connection
    };
    // Keeps a reference only, so the Faults object must outlive the session that owns this
    // connection.
    explicit FaultyConnection(Faults& faults) : m_faults(faults) {}

    platform::ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        // A faked result returns before the real connection is touched, so no name is looked up
        // and no socket is opened.
        if (m_faults.connect != platform::ConnectResult::Connected) {
            m_error = m_faults.connectError;
            return m_faults.connect;
        }
        return m_real->Connect(host, port, timeoutMs);
    }
    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        const std::string& prefix = m_faults.failSendOf;
        // An empty prefix has to be ruled out first, because it would match every command. With
        // "RETR", the send of "RETR 1\r\n" fails and none of its bytes go out, so the server's
        // record lacks the command.
        if (!prefix.empty() && std::string(data, length).compare(0, prefix.size(), prefix) == 0) {
            m_error = m_faults.sendError;
            return false;
        }
        // Drops an error forced earlier, so that a failure of this real send is reported with the
        // real connection's number.
        m_error = -1;
        return m_real->SendAll(data, length, timeoutMs);
    }
    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        m_error = -1;
        return m_real->Receive(buffer, room, timeoutMs);
    }
    void Close() override
    {
        // Counting only while open means a second Close, or one from a destructor after an
        // explicit Close, adds nothing.
        if (m_real->IsOpen())
            ++m_faults.closes;
        m_real->Close();
    }
    bool IsOpen() const override { return m_real->IsOpen(); }
    // A forced number wins until the next real send or receive resets it to -1; from then on the
    // real connection answers.
    int LastError() const override { return m_error == -1 ? m_real->LastError() : m_error; }
    platform::FailureCause LastFailureCause() const override
    {
        // Derives the cause from the forced number, so that LastError and LastFailureCause
        // describe the same failure.
        return m_error == -1 ? m_real->LastFailureCause() : platform::FailureCauseOf(m_error);
    }

private:
    Faults& m_faults;
    std::unique_ptr<platform::Connection> m_real = platform::CreateTcpConnection();
    // -1 means that no error is forced and the real connection's own report holds.
    int m_error = -1;
};

// A scripted server and a session that talks to it.
class PopSessionTest : public ::testing::Test {
protected:
    void SetUp() override { session.SetTimeout(kTestTimeoutMs); }

    // Greeting, USER, PASS and STAT answered; the STAT reply is stat.
    ScriptedServer& ScriptLogin(const std::string& stat = "+OK 1 100\r\n")
    {
        // Each ReadLine takes one command before the next reply goes out. The server is returned
        // so that a test can chain the steps that follow the login.
        return server.Send("+OK ready\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send(stat);
    }
    bool Connect()
    {
        // The server starts here, so a test queues its whole script before calling this.
        server.Start();
        return session.Connect("127.0.0.1", server.Port());
    }
    // Returns void because the ASSERT macros leave the function with a plain return. GetError is
    // printed with a failure, so the log shows what the server or the connection said.
    void ConnectAndLogIn()
    {
        ASSERT_TRUE(Connect()) << session.GetError();
        ASSERT_TRUE(session.Login(kUser, kPass)) << session.GetError();
    }
    // Everything the client sent, once the session has let go of the connection.
    std::string Sent()
    {
        // Ends the conversation, so call Sent after the last check that needs an open connection.
        // GetError can still be read afterwards, since Close keeps its text.
        session.Close();
        return server.Received();
    }

    // Declared before session and therefore destroyed after it: the client lets go of the
    // connection before the server is torn down.
    ScriptedServer server;
    CPopSession session{platform::CreateTcpConnection(), platform::CreateTlsConnection};
};

// ---- Connect and the reading of one reply line -------------------------------------

struct GreetingCase {
    const char* name;
    std::function<void(ScriptedServer&)> script;
    bool ok;
    // Expected GetError. It holds the reply line on success as well as on failure, without its CR
    // LF.
    std::string text;
};

// GoogleTest finds this by argument type and prints the case's name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const GreetingCase& c, std::ostream* out) { *out << c.name; }

class PopGreeting : public PopSessionTest, public ::testing::WithParamInterface<GreetingCase> {};

// A reply is complete when its CR LF has come, not when a receive returns. However the bytes are
// cut up, the same line must result, and "+OK" without a line end is not a success.
TEST_P(PopGreeting, IsOneLineWhateverTheReceivesBring)
{
    const GreetingCase& c = GetParam();
    c.script(server);
    EXPECT_EQ(Connect(), c.ok);
    EXPECT_EQ(session.GetError(), c.text);
}

// A script that runs out closes the connection, which is what the cases ending in ThenClose rely
// on; Stall is the step that keeps it open. "+OK\r" followed by a close fails with its CR shown as
// \x0D, because a CR alone ends no line. A lone LF is treated the same way and shows as \x0A.
const GreetingCase kGreetingCases[] = {
    {"OneSend", [](ScriptedServer& s) { s.Send("+OK ready\r\n"); }, true, "+OK ready"},
    {"BareOk", [](ScriptedServer& s) { s.Send("+OK\r\n"); }, true, "+OK"},
    {"SplitInTheText", [](ScriptedServer& s) { s.Send("+O").Pause(30).Send("K ready\r\n"); }, true, "+OK ready"},
    {"SplitBetweenCrAndLf", [](ScriptedServer& s) { s.Send("+OK ready\r").Pause(30).Send("\n"); }, true, "+OK ready"},
    {"OneByteAtATime", [](ScriptedServer& s) { s.SendEachByte("+OK ready\r\n"); }, true, "+OK ready"},
    {"Negative", [](ScriptedServer& s) { s.Send("-ERR busy\r\n"); }, false, "-ERR busy"},
    {"OneByteThenClose", [](ScriptedServer& s) { s.Send("+"); }, false, "+"},
    {"CloseBeforeGreeting", [](ScriptedServer& s) { s.Close(); }, false, ""},
    {"OkWithoutLineEndThenClose", [](ScriptedServer& s) { s.Send("+OK"); }, false, "+OK"},
    // The text keeps the server's control characters, shown as \xNN so that no journal
    // line is ever ended or begun by a server.
    {"OkAndCrThenClose", [](ScriptedServer& s) { s.Send("+OK\r"); }, false, "+OK\\x0D"},
    {"LoneLfIsNotALineEnd", [](ScriptedServer& s) { s.Send("+OK ready\n"); }, false, "+OK ready\\x0A"},
    {"ControlCharactersShown", [](ScriptedServer& s) { s.Send("-ERR busy\n01.03.2003 09:05:03 forged\x1b[2J\r\n"); },
     false, "-ERR busy\\x0A01.03.2003 09:05:03 forged\\x1B[2J"},
};

// GoogleTest builds the test's name from this string and accepts only letters, digits and
// underscores, without duplicates. The name fields in the tables are therefore single words.
INSTANTIATE_TEST_SUITE_P(PopSession, PopGreeting, ::testing::ValuesIn(kGreetingCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LongLineCase {
    const char* name;
    std::size_t lineLength;  // bytes before the CR LF
    bool splitCrLf;          // CR and LF in separate sends
};

void PrintTo(const LongLineCase& c, std::ostream* out) { *out << c.name; }

class PopLongLine : public PopSessionTest, public ::testing::WithParamInterface<LongLineCase> {};

// A line longer than the buffer gives its first 4094 bytes; the rest of that line is
// skipped, and the next reply is read as it was sent.
TEST_P(PopLongLine, KeepsItsStartAndSkipsTheRest)
{
    const LongLineCase& c = GetParam();
    // The four bytes of "+OK " count towards lineLength, so the filling starts at index 4 with
    // 'e'. Cycling through the alphabet makes a lost or shifted byte visible, which a run of one
    // letter would hide.
    std::string line = "+OK ";
    for (std::size_t i = line.size(); i < c.lineLength; ++i)
        line += static_cast<char>('a' + i % 26);
    // With a lineLength of 4095 the CR is byte 4096, the last one the buffer takes, and the LF
    // arrives on its own 30 ms later. It must still be recognised as the end of the skipped line.
    if (c.splitCrLf)
        server.Send(line + "\r").Pause(30).Send("\n");
    else
        server.Send(line + "\r\n");
    // The count of 4 checked below comes from the last of these replies. Were any of the long
    // line's rest taken for a reply, the login would fail or the count would be wrong.
    server.ReadLine().Send("+OK user\r\n").ReadLine().Send("+OK pass\r\n").ReadLine().Send("+OK 4 1000\r\n");

    ASSERT_TRUE(Connect()) << session.GetError();
    // The buffer's 4096 bytes less 2 give 4094. A line of 4094 is kept whole, and one of 4097
    // loses its last three bytes.
    EXPECT_EQ(session.GetError(), line.substr(0, SESSION_BUFFER_SIZE - 2));
    ASSERT_TRUE(session.Login(kUser, kPass)) << session.GetError();
    EXPECT_EQ(session.m_nCount, 4);
    EXPECT_EQ(Sent(), kLoginSent);
}

// The lengths step across the buffer's edge one byte at a time: 4094 plus CR LF is exactly 4096,
// 4095 puts the CR last, and 4096 leaves no place for either. The last two need the buffer filled
// several times over while skipping.
const LongLineCase kLongLineCases[] = {
    {"FitsTheBufferWithItsCrLf", 4094, false},
    {"FitsTheBufferCrLfSplit", 4094, true},
    {"CrIsTheBuffersLastByte", 4095, false},
    {"CrIsTheBuffersLastByteLfLater", 4095, true},
    {"LineFillsTheBuffer", 4096, false},
    {"OneByteLonger", 4097, true},
    {"ThreeBuffersLong", 3 * 4096 + 7, false},
    {"VeryLong", 100000, true},
};

INSTANTIATE_TEST_SUITE_P(PopSession, PopLongLine, ::testing::ValuesIn(kLongLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopSessionTest, LongLineCutShortByACloseFailsWithItsStart)
{
    // 6004 bytes with no line end, so the close comes while the part beyond the buffer is being
    // skipped. The kept start is reported, but "+OK" at its front does not make it a success.
    const std::string line = "+OK " + std::string(6000, 'x');
    server.Send(line);
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session.GetError(), line.substr(0, SESSION_BUFFER_SIZE - 2));
}

TEST_F(PopSessionTest, RepliesThatArriveTogetherAreReadOneByOne)
{
    // The reply to USER is sent along with the greeting, before USER has even been read, and the
    // STAT reply along with the one to PASS. The session has to keep what follows the first CR LF
    // and use it for the next read instead of dropping it.
    server.Send("+OK ready\r\n+OK user\r\n").ReadLine().ReadLine().Send("+OK pass\r\n+OK 2 20\r\n").ReadLine();
    ASSERT_TRUE(Connect());
    EXPECT_EQ(session.GetError(), "+OK ready");
    ASSERT_TRUE(session.Login(kUser, kPass)) << session.GetError();
    EXPECT_EQ(session.m_nCount, 2);
    EXPECT_EQ(Sent(), kLoginSent);
}

TEST_F(PopSessionTest, SilentServerTimesOut)
{
    // Holds the connection open without a byte, so the wait must end by the time-out and not by a
    // close.
    server.Stall();
    session.SetTimeout(200);
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session.GetError(), RecvFailed(platform::TimedOutErrorNumber()));
}

TEST_F(PopSessionTest, ServerThatTricklesAnEndlessLineTimesOut)
{
    // A byte every 20 ms for 800 ms in all. No single gap comes near the 200 ms time-out, so the
    // test passes only if the time-out bounds the whole line and does not start anew with each
    // receive.
    server.Do([](ScriptedServer& s) {
        for (int i = 0; i < 40; ++i) {
            s.SendNow("x");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    session.SetTimeout(200);
    EXPECT_FALSE(Connect());
    EXPECT_EQ(session.GetError(), RecvFailed(platform::TimedOutErrorNumber()));
}

TEST_F(PopSessionTest, RefusedConnection)
{
    std::uint16_t closedPort;
    {
        // The probe gives its port back at the end of this block, so the connect below meets a
        // port where nothing listens.
        ScriptedServer probe;  // a port that was just free
        closedPort = probe.Port();
    }
    EXPECT_FALSE(session.Connect("127.0.0.1", closedPort));
    const std::string text = session.GetError();
    // rfind with position 0 looks only at the start of the text, so this is a "begins with" check.
    // The error number depends on the platform; the next check merely asks that it is not 0.
    EXPECT_EQ(text.rfind("connect() failed with error ", 0), 0u) << text;
    EXPECT_NE(text, "connect() failed with error 0");
}

// A name that does not resolve and a connect that fails give different texts, each with the number
// the connection reported. The results are faked, so neither half depends on a resolver or on a
// host that is slow to answer.
TEST(PopSessionConnect, ReportsTheConnectionsErrorNumbers)
{
    FaultyConnection::Faults faults;
    faults.connect = platform::ConnectResult::NotResolved;
    faults.connectError = 11001;
    CPopSession unresolved(std::make_unique<FaultyConnection>(faults));
    EXPECT_FALSE(unresolved.Connect("mail.example", 110));
    EXPECT_EQ(unresolved.GetError(), "gethostbyname(\"mail.example\") failed with error 11001");

    // The same Faults object serves the second session. It takes effect because the connection
    // reads it at the time of the call.
    faults.connect = platform::ConnectResult::NotConnected;
    faults.connectError = platform::TimedOutErrorNumber();
    CPopSession timedOut(std::make_unique<FaultyConnection>(faults));
    EXPECT_FALSE(timedOut.Connect("127.0.0.1", 110));
    EXPECT_EQ(timedOut.GetError(), "connect() failed with error " + std::to_string(platform::TimedOutErrorNumber()));
}

// ---- Login ---------------------------------------------------------------------------

struct StatCase {
    const char* name;
    std::string reply;
    int count;
};

void PrintTo(const StatCase& c, std::ostream* out) { *out << c.name; }

class PopStat : public PopSessionTest, public ::testing::WithParamInterface<StatCase> {};

// The count comes from the first field after the status word, and a login whose STAT reply has no
// usable number still succeeds, with a count of 0.
TEST_P(PopStat, CountIsTheFirstField)
{
    const StatCase& c = GetParam();
    ScriptLogin(c.reply);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(session.Login(kUser, kPass)) << session.GetError();
    EXPECT_EQ(session.m_nCount, c.count);
    EXPECT_EQ(Sent(), kLoginSent);
}

// Fields are parted by single spaces, so in "+OK  7" the first field is empty and the count is 0,
// not 7. Leading digits are used and the rest ignored, as in 12abc, and a number too large for an
// int gives INT_MAX instead of wrapping.
const StatCase kStatCases[] = {
    {"CountAndSize", "+OK 3 512\r\n", 3},
    {"NoFields", "+OK\r\n", 0},
    {"EmptyFirstField", "+OK  7\r\n", 0},
    {"CountOnly", "+OK 12\r\n", 12},
    {"DigitsThenJunk", "+OK 12abc 5\r\n", 12},
    {"NotANumber", "+OK many\r\n", 0},
    {"BeyondTheIntRange", "+OK 99999999999999999999 1\r\n", INT_MAX},
};

INSTANTIATE_TEST_SUITE_P(PopSession, PopStat, ::testing::ValuesIn(kStatCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LoginFailureCase {
    const char* name;
    std::function<void(ScriptedServer&)> script;  // after the greeting
    std::string sent;
    std::string text;
};

void PrintTo(const LoginFailureCase& c, std::ostream* out) { *out << c.name; }

class PopLoginFailure : public PopSessionTest, public ::testing::WithParamInterface<LoginFailureCase> {};

// Each step waits for a positive reply before the next command goes out. The sent text of a case
// therefore ends with the command whose reply failed.
TEST_P(PopLoginFailure, StopsAtTheFirstFailedStepAndKeepsTheCount)
{
    const LoginFailureCase& c = GetParam();
    server.Send("+OK ready\r\n");
    c.script(server);
    ASSERT_TRUE(Connect());
    // A value none of the scripts contains. If it is still there after the failure, Login stores a
    // count only from a complete positive STAT reply.
    session.m_nCount = 9;
    EXPECT_FALSE(session.Login(kUser, kPass));
    EXPECT_EQ(session.GetError(), c.text);
    EXPECT_EQ(session.m_nCount, 9);
    EXPECT_EQ(Sent(), c.sent);
}

// StatCutShort sends "+OK 3" without a line end: the count of 3 is readable but must not be taken,
// because more digits could have followed. CloseAfterPass expects an empty text, so the "+OK" of
// the USER reply does not linger as the reason.
const LoginFailureCase kLoginFailureCases[] = {
    {"UserRefused", [](ScriptedServer& s) { s.ReadLine().Send("-ERR who\r\n"); }, "USER test\r\n", "-ERR who"},
    {"PassRefused",
     [](ScriptedServer& s) { s.ReadLine().Send("+OK\r\n").ReadLine().Send("-ERR [AUTH] Authentication failed.\r\n"); },
     "USER test\r\nPASS s3cr3t-pw\r\n", "-ERR [AUTH] Authentication failed."},
    {"StatRefused",
     [](ScriptedServer& s) { s.ReadLine().Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("-ERR locked\r\n"); },
     kLoginSent, "-ERR locked"},
    {"CloseAfterPass", [](ScriptedServer& s) { s.ReadLine().Send("+OK\r\n").ReadLine(); }, "USER test\r\nPASS s3cr3t-pw\r\n", ""},
    {"StatCutShort",
     [](ScriptedServer& s) { s.ReadLine().Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK 3"); },
     kLoginSent, "+OK 3"},
};

INSTANTIATE_TEST_SUITE_P(PopSession, PopLoginFailure, ::testing::ValuesIn(kLoginFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SendFailureCase {
    const char* name;
    std::string failingCommand;
    // What the server received. The failing command is missing from it, as the injected fault
    // stops the command before the wire.
    std::string sent;
    std::string text;
};

void PrintTo(const SendFailureCase& c, std::ostream* out) { *out << c.name; }

class PopSendFailure : public ::testing::TestWithParam<SendFailureCase> {};

TEST_P(PopSendFailure, NamesTheCommandButNeverThePassword)
{
    const SendFailureCase& c = GetParam();
    // Built here and not in a fixture, since this session must own a FaultyConnection.
    ScriptedServer server;
    // Answers a full login, so that the injected fault is the one thing that can stop it.
    server.Send("+OK ready\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK 1 1\r\n");
    server.Start();
    FaultyConnection::Faults faults;
    faults.failSendOf = c.failingCommand;
    CPopSession session(std::make_unique<FaultyConnection>(faults));
    session.SetTimeout(kTestTimeoutMs);
    ASSERT_TRUE(session.Connect("127.0.0.1", server.Port()));
    EXPECT_FALSE(session.Login(kUser, kPass));
    EXPECT_EQ(session.GetError(), c.text);
    session.Close();
    EXPECT_EQ(server.Received(), c.sent);
}

// Commands are quoted in the error with their arguments, as in USER test, except for PASS, where
// only the word appears.
const SendFailureCase kSendFailureCases[] = {
    {"User", "USER", "", "sending command USER test is failed with WinSock error #10054"},
    {"Pass", "PASS", "USER test\r\n", "sending command PASS is failed with WinSock error #10054"},
    {"Stat", "STAT", "USER test\r\nPASS s3cr3t-pw\r\n", "sending command STAT is failed with WinSock error #10054"},
};

INSTANTIATE_TEST_SUITE_P(PopSession, PopSendFailure, ::testing::ValuesIn(kSendFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A login goes out whole or not at all: a command longer than the buffer takes (the
// command, CR LF and a NUL fill the 4096-byte buffer at most: 4093 bytes of command), or
// one whose user name or password holds a line break (which would end the command early
// and send the rest as a command of its own), is refused before USER is sent.
struct UnsendableLoginCase {
    const char* name;
    std::string user;
    std::string pass;
    // True when the login fits and goes out, to be refused by the server at PASS; false when the
    // session refuses it by itself.
    bool sent;
    std::string text;
};

void PrintTo(const UnsendableLoginCase& c, std::ostream* out) { *out << c.name; }

class PopUnsendableLogin : public PopSessionTest, public ::testing::WithParamInterface<UnsendableLoginCase> {};

TEST_P(PopUnsendableLogin, IsRefusedWithNothingSent)
{
    const UnsendableLoginCase& c = GetParam();
    server.Send("+OK ready\r\n");
    // Only a login that goes out needs answers. For the others the script ends after the greeting.
    if (c.sent)
        server.ReadLine().Send("+OK\r\n").ReadLine().Send("-ERR no\r\n");
    ASSERT_TRUE(Connect());
    EXPECT_FALSE(session.Login(c.user, c.pass));
    EXPECT_EQ(session.GetError(), c.text);
    // The failure kind separates a server's refusal from arguments that could not be sent, which
    // the caller has to correct.
    EXPECT_EQ(session.GetFailureKind(), c.sent ? FailureKind::LoginRefused : FailureKind::BadArgument);
    // In two cases the password is the single letter p, so this also demands that the expected
    // texts contain no lower-case p. Keep that in mind when rewording a message.
    EXPECT_EQ(session.GetError().find(c.pass), std::string::npos);
    EXPECT_TRUE(session.IsConnected()) << "the session is still in step";
    // Nothing may be sent even if only the password is at fault. Both commands are therefore
    // checked before the first goes out.
    EXPECT_EQ(Sent(), c.sent ? "USER " + c.user + "\r\nPASS " + c.pass + "\r\n" : "");
}

// "USER " and "PASS " take 5 bytes, so 4088 more make the longest command: 4093 bytes, or 4096
// with CR LF and the NUL. One more letter is refused. A lone CR or a lone LF counts as a line
// break just as the pair does, also at the very end of the password.
const UnsendableLoginCase kUnsendableLoginCases[] = {
    {"LongestUser", std::string(4088, 'u'), "p", true, "-ERR no"},
    {"UserOneTooLong", std::string(4089, 'u'), "p", false, "sending command USER is failed: longer than 4093 bytes"},
    {"LongestPass", "u", std::string(4088, 'p'), true, "-ERR no"},
    {"PassOneTooLong", "u", std::string(4089, 'p'), false, "sending command PASS is failed: longer than 4093 bytes"},
    {"UserWithCrLf", "test\r\nDELE 1", "s3cr3t-pw", false, "sending command USER is failed: it holds a line break"},
    {"UserWithLoneLf", "test\nDELE 1", "s3cr3t-pw", false, "sending command USER is failed: it holds a line break"},
    {"PassWithCrLf", "test", "s3cr3t\r\nDELE 1", false, "sending command PASS is failed: it holds a line break"},
    {"PassWithLoneCr", "test", "s3cr3t\rDELE 1", false, "sending command PASS is failed: it holds a line break"},
    {"PassEndingInLf", "test", "s3cr3t-pw\n", false, "sending command PASS is failed: it holds a line break"},
};

INSTANTIATE_TEST_SUITE_P(PopSession, PopUnsendableLogin, ::testing::ValuesIn(kUnsendableLoginCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- GetSize -------------------------------------------------------------------------

struct SizeCase {
    const char* name;
    std::string reply;  // to LIST 2; an empty reply closes the connection
    int size;
    std::string text;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class PopSize : public PopSessionTest, public ::testing::WithParamInterface<SizeCase> {};

// Every failure also returns 0, so a caller tells a refusal from a size of 0 by GetError, which
// holds the reply as it came.
TEST_P(PopSize, IsTheSecondFieldOfTheListReply)
{
    const SizeCase& c = GetParam();
    ScriptLogin("+OK 3 900\r\n").ReadLine().Send(c.reply);
    ConnectAndLogIn();
    EXPECT_EQ(session.GetSize(2), c.size);
    EXPECT_EQ(session.GetError(), c.text);
    EXPECT_EQ(Sent(), kLoginSent + "LIST 2\r\n");
}

// CutShort ends after "32" of what may be a longer number. Without the CR LF the reply is
// incomplete, so the size is 0 and not 32.
const SizeCase kSizeCases[] = {
    {"Listed", "+OK 2 320\r\n", 320, "+OK 2 320"},
    {"NoSuchMessage", "-ERR no such message\r\n", 0, "-ERR no such message"},
    {"NoSizeField", "+OK 2\r\n", 0, "+OK 2"},
    {"CutShort", "+OK 2 32", 0, "+OK 2 32"},
    {"Closed", "", 0, ""},
};

INSTANTIATE_TEST_SUITE_P(PopSession, PopSize, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Retrieve ------------------------------------------------------------------------

struct RetrieveCase {
    const char* name;
    std::vector<std::string> pieces;  // the reply to RETR 1, sent 30 ms apart; then a close
    bool ok;
    // The message expected in the buffer if ok, otherwise the expected GetError.
    std::string text;
};

void PrintTo(const RetrieveCase& c, std::ostream* out) { *out << c.name; }

class PopRetrieve : public PopSessionTest, public ::testing::WithParamInterface<RetrieveCase> {};

TEST_P(PopRetrieve, GivesTheTextAfterTheStatusLineAsSent)
{
    const RetrieveCase& c = GetParam();
    ScriptLogin().ReadLine();
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        // The pause keeps the pieces from arriving in one receive, so each split in the table
        // falls where the case's name says.
        if (i > 0)
            server.Pause(30);
        server.Send(c.pieces[i]);
    }
    ConnectAndLogIn();
    // A successful Retrieve leaves GetError as it was, so the text from before the call is kept
    // for comparison.
    const std::string before = session.GetError();
    // Filled with '#' and not zeros, so that reading the buffer as a C string works only if
    // Retrieve wrote the NUL itself. The odd length below likewise shows whether it was set.
    std::vector<char> buffer(65536, '#');
    std::size_t length = 12345;
    EXPECT_EQ(session.Retrieve(1, buffer.data(), buffer.size(), &length), c.ok);
    if (c.ok) {
        EXPECT_EQ(std::string(buffer.data()), c.text);
        EXPECT_EQ(length, c.text.size());
        EXPECT_EQ(session.GetError(), before);
    } else {
        EXPECT_EQ(session.GetError(), c.text);
    }
    EXPECT_EQ(Sent(), kLoginSent + "RETR 1\r\n");
}

// The end of a message is CR LF, dot, CR LF, and the first CR LF may be the one that ends the
// status line, as in EmptyMessage. A line such as "..x" begins with the same bytes but is text,
// and its doubled dot is kept. CloseInTheMiddle counts 12 + 2 + 7 = 21 bytes;
// CloseRightAfterTheDotOfTheEndLine counts "A", CR, LF and the dot as 4, because an unfinished end
// line is still text.
const RetrieveCase kRetrieveCases[] = {
    {"OneSend", {"+OK 12 octets\r\nHello\r\nWorld\r\n.\r\n"}, true, "Hello\r\nWorld\r\n"},
    {"StatusLineSplit", {"+O", "K\r", "\nHi\r\n.\r\n"}, true, "Hi\r\n"},
    {"StatusLineAlone", {"+OK\r\n", "Hi\r\n.\r\n"}, true, "Hi\r\n"},
    {"EmptyMessage", {"+OK 0 octets\r\n.\r\n"}, true, ""},
    {"EmptyMessageEndLineLater", {"+OK\r\n", ".\r\n"}, true, ""},
    {"StuffedDotsKept", {"+OK\r\n..dot\r\n...\r\n..\r\nend\r\n.\r\n"}, true, "..dot\r\n...\r\n..\r\nend\r\n"},
    {"EndLineSplitAfterTheDot", {"+OK\r\nA\r\n.", "\r\n"}, true, "A\r\n"},
    {"EndLineSplitBeforeTheDot", {"+OK\r\nA\r\n", ".\r\n"}, true, "A\r\n"},
    {"EndLineSplitBetweenCrAndLf", {"+OK\r\nA\r\n.\r", "\n"}, true, "A\r\n"},
    {"EndLineSplitInItsFirstCrLf", {"+OK\r\nA\r", "\n.\r\n"}, true, "A\r\n"},
    {"ReceiveEndsTwoBytesAfterAStuffedDot", {"+OK\r\nA\r\n..x", "yz\r\n.\r\n"}, true, "A\r\n..xyz\r\n"},
    {"ReceiveEndsAfterAStuffedDotLine", {"+OK\r\nA\r\n..", "\r\n.\r\n"}, true, "A\r\n..\r\n"},
    // A text cut short by a close is no text.
    {"CloseInTheMiddle", {"+OK\r\nSubject: x\r\n\r\nPart of"}, false,
     "The connection closed before the end of message 1: 21 bytes arrived"},
    {"CloseAfterTheStatusLine", {"+OK\r\n"}, false, "The connection closed before the end of message 1: 0 bytes arrived"},
    {"CloseRightAfterTheDotOfTheEndLine", {"+OK\r\nA\r\n."}, false,
     "The connection closed before the end of message 1: 4 bytes arrived"},
    {"NegativeWithAForgedJournalLine", {"-ERR locked\n25.12.2026 10:00:00 Message 1 is forwarded to x@y\r\n"}, false,
     "-ERR locked\\x0A25.12.2026 10:00:00 Message 1 is forwarded to x@y"},
    {"NoSuchMessage", {"-ERR no such message\r\n"}, false, "-ERR no such message"},
    {"StatusLineCutShort", {"+OK"}, false, "+OK"},
};

INSTANTIATE_TEST_SUITE_P(PopSession, PopRetrieve, ::testing::ValuesIn(kRetrieveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After a text that failed the connection is gone: the server's rest of the text can
// answer nothing later, and the next command fails unsent.
TEST_F(PopSessionTest, ACutTextLeavesTheSessionClosed)
{
    ScriptLogin("+OK 2 50\r\n").ReadLine().Send("+OK\r\nSubject: cut\r\n").Close();
    ConnectAndLogIn();
    char buffer[64];
    EXPECT_FALSE(session.Retrieve(1, buffer, sizeof buffer));
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(session.GetSize(2), 0);
    EXPECT_EQ(Sent(), kLoginSent + "RETR 1\r\n");
}

// A server that sends a byte every 40 ms never lets a wait run out, but the whole RETR
// must arrive within the time-out and one second for every 1024 bytes.
TEST_F(PopSessionTest, ATextThatTricklesInEndsWithinTheTimeOutAndTheLeastRate)
{
    // 100 bytes at 40 ms each take about 4 s, and the message is ended properly. With a time-out
    // on each wait alone, Retrieve would succeed in the end.
    ScriptLogin().ReadLine().Send("+OK\r\n").Do([](ScriptedServer& s) {
        for (int i = 0; i < 100; ++i) {
            s.SendNow("x");
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        s.SendNow("\r\n.\r\n");
    });
    ConnectAndLogIn();
    // Shortened only after the login. In the first 0.3 s some eight bytes arrive, and at 1024
    // bytes a second they buy less than 10 ms more.
    session.SetTimeout(300);
    char buffer[256];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(session.Retrieve(1, buffer, sizeof buffer));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const std::string error = session.GetError();
    // The time in the middle of the text varies from run to run, so only the parts before and
    // after it are compared.
    EXPECT_EQ(error.rfind("Message 1 is not received in time: ", 0), 0u) << error;
    EXPECT_NE(error.find(" s, less than 1024 bytes a second after the first 0.3 s"), std::string::npos) << error;
    // Far above the bound of about 0.3 s to allow for a slow machine, yet well below the 4 s the
    // server needs.
    EXPECT_LT(took.count(), 1500);
    EXPECT_FALSE(session.IsConnected());
}

TEST_F(PopSessionTest, RetrieveOneByteAtATime)
{
    // Each prefix of the end line is seen on its own here, also where it turns out to be something
    // else: a stuffed dot, then an empty line.
    ScriptLogin().ReadLine().SendEachByte("+OK\r\nA\r\n..b\r\n\r\n.\r\n");
    ConnectAndLogIn();
    char buffer[64];
    ASSERT_TRUE(session.Retrieve(1, buffer, sizeof buffer)) << session.GetError();
    EXPECT_STREQ(buffer, "A\r\n..b\r\n\r\n");
}

TEST_F(PopSessionTest, RetrieveOfALargeMessageInOddPieces)
{
    std::string message;
    for (int line = 0; message.size() < 200000; ++line)
        message += (line % 7 == 0 ? ".." : "") + std::string(static_cast<std::size_t>(line % 120), 'a' + line % 26) + "\r\n";
    const std::string reply = "+OK " + std::to_string(message.size()) + " octets\r\n" + message + ".\r\n";
    // The reply is captured by value, as the step runs later on the server's side.
    ScriptLogin().ReadLine().Do([reply](ScriptedServer& s) {
        // Piece sizes run 1, 8, 57, 400, 2801, 4599 and on, never above 5003, so the boundaries
        // fall at irregular places in the text, with pieces both smaller and larger than the reply
        // buffer.
        for (std::size_t at = 0, piece = 1; at < reply.size(); at += piece, piece = piece * 7 % 5003 + 1)
            s.SendNow(reply.substr(at, piece));
    });
    ConnectAndLogIn();
    std::vector<char> buffer(message.size() + SESSION_BUFFER_SIZE);
    std::size_t length = 0;
    ASSERT_TRUE(session.Retrieve(1, buffer.data(), buffer.size(), &length)) << session.GetError();
    ASSERT_EQ(length, message.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 200 KB.
    EXPECT_TRUE(std::string(buffer.data(), length) == message);
}

TEST_F(PopSessionTest, NegativeStatusToRetrFailsWithoutWaitingForAClose)
{
    // Stall leaves the connection open after the refusal. Retrieve must see that a negative reply
    // has no text after it and return at once.
    ScriptLogin().ReadLine().Send("-ERR no such message\r\n").Stall();
    session.SetTimeout(10000);  // a wait for the close would end in a recv() time-out
    ConnectAndLogIn();
    char buffer[64];
    EXPECT_FALSE(session.Retrieve(1, buffer, sizeof buffer));
    EXPECT_EQ(session.GetError(), "-ERR no such message");
}

TEST_F(PopSessionTest, ReplyAfterTheEndLineIsReadByTheNextCommand)
{
    // A server that answers early: the LIST reply comes in the same send as the message.
    ScriptLogin("+OK 2 50\r\n").ReadLine().Send("+OK\r\nA\r\n.\r\n+OK 2 44\r\n").ReadLine();
    ConnectAndLogIn();
    char buffer[64];
    ASSERT_TRUE(session.Retrieve(1, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "A\r\n");
    // LIST 2 is still sent, but its answer is already there: the bytes that came after the end
    // line of the message were kept and are read now.
    EXPECT_EQ(session.GetSize(2), 44);
    EXPECT_EQ(Sent(), kLoginSent + "RETR 1\r\nLIST 2\r\n");
}

TEST_F(PopSessionTest, GetErrorAfterRetrieveStillHoldsTheListReply)
{
    ScriptLogin("+OK 1 7\r\n").ReadLine().Send("+OK 1 7\r\n").ReadLine().Send("+OK 7 octets\r\nHello\r\n.\r\n");
    ConnectAndLogIn();
    ASSERT_EQ(session.GetSize(1), 7);
    // The size from LIST plus one reply buffer, which leaves space for the end line and the NUL on
    // top of the text.
    std::vector<char> buffer(7 + SESSION_BUFFER_SIZE);
    ASSERT_TRUE(session.Retrieve(1, buffer.data(), buffer.size()));
    // The text is still the reply to LIST, not the "+OK 7 octets" of RETR.
    EXPECT_EQ(session.GetError(), "+OK 1 7");
}

TEST_F(PopSessionTest, StallInTheMiddleOfAMessageTimesOut)
{
    ScriptLogin().ReadLine().Send("+OK\r\nSubject: x\r\n").Stall();
    ConnectAndLogIn();
    session.SetTimeout(200);
    char buffer[64];
    EXPECT_FALSE(session.Retrieve(1, buffer, sizeof buffer));
    EXPECT_EQ(session.GetError(), RecvFailed(platform::TimedOutErrorNumber()));
}

// After a wait ran out, or a send failed, the connection is closed: a reply that comes
// late (here at once after the time-out) is never read as the answer to a later command,
// and the later commands are not sent.
// ---- TOP n 0: a message's header

TEST_F(PopSessionTest, TopGivesTheHeaderWithItsDotStuffingUndone)
{
    // The doubled dot at the start of a line loses one, while the two dots inside the Subject line
    // are left alone. This differs from Retrieve, which gives the text with its stuffing.
    ScriptLogin().ReadLine().Send("+OK\r\nFrom: a@b.test\r\n..X-Dot: one\r\nSubject: a .. b\r\n\r\n.\r\n")
        .ReadLine().Send("+OK 1 100\r\n");
    ConnectAndLogIn();
    std::string got;
    ASSERT_TRUE(session.Top(1, got)) << session.GetError();
    EXPECT_EQ(got, "From: a@b.test\r\n.X-Dot: one\r\nSubject: a .. b\r\n\r\n");
    EXPECT_EQ(session.GetSize(1), 100) << "the session is still in step";
    EXPECT_EQ(Sent(), "USER " + std::string(kUser) + "\r\nPASS " + kPass + "\r\nSTAT\r\nTOP 1 0\r\nLIST 1\r\n");
}

TEST_F(PopSessionTest, TopRefusedFailsWithTheServersLineAndStaysInStep)
{
    ScriptLogin().ReadLine().Send("-ERR TOP not supported\r\n").ReadLine().Send("+OK 1 100\r\n");
    ConnectAndLogIn();
    // The old content must be gone after a failure, so that a caller cannot take an earlier header
    // for this message's.
    std::string got = "old";
    EXPECT_FALSE(session.Top(1, got));
    EXPECT_EQ(session.GetError(), "-ERR TOP not supported");
    EXPECT_EQ(got, "");
    // A refusal is a complete reply with nothing left to arrive, so the connection stays open and
    // the next command gets its own answer.
    EXPECT_EQ(session.GetSize(1), 100);
}

TEST_F(PopSessionTest, AHeaderBeyondItsBoundFailsAndClosesTheSession)
{
    // The eight bytes of "X-Junk: " alone push this line past TOP_MAX_BYTES.
    const std::string huge = "X-Junk: " + std::string(TOP_MAX_BYTES, 'j') + "\r\n\r\n.\r\n";
    ScriptLogin().ReadLine().Do([huge](ScriptedServer& s) { s.SendNow("+OK\r\n" + huge); });
    ConnectAndLogIn();
    std::string got;
    EXPECT_FALSE(session.Top(1, got));
    EXPECT_EQ(session.GetError(), "Message 1 does not fit in " + std::to_string(TOP_MAX_BYTES + 1) + " bytes");
    // The rest of the header is still on its way and would be read as the reply to the next
    // command if the connection stayed open.
    EXPECT_FALSE(session.IsConnected());
}

TEST(PopSessionGiveUp, AFailedWaitOrSendEndsTheConversation)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedServer&)> script;  // after the login
        std::string failSendOf;
        std::string error;
        std::string sent;  // after the login
    };
    const std::string timedOut = RecvFailed(platform::TimedOutErrorNumber());
    // The 300 ms pauses outlast the 200 ms time-out set after the login. What the server sends
    // after them would be a well-formed answer to the next command, so reading it by mistake would
    // show up as a size of 7.
    const Case cases[] = {
        {"late LIST reply", [](ScriptedServer& s) { s.ReadLine().Pause(300).Send("+OK 1 7\r\n").ReadLine().Send("+OK\r\nabc\r\n.\r\n"); },
         "", timedOut, "LIST 1\r\n"},
        {"late end of a text", [](ScriptedServer& s) { s.ReadLine().Send("+OK 1 7\r\n").ReadLine().Send("+OK\r\nab").Pause(300).Send("c\r\n.\r\n+OK 1 7\r\n"); },
         "", timedOut, "LIST 1\r\nRETR 1\r\n"},
        {"failed send", [](ScriptedServer& s) { s.ReadLine().Send("+OK 1 7\r\n").Stall(); },
         "RETR", "sending command RETR 1 is failed with WinSock error #10054", "LIST 1\r\n"},
    };
    // Every case gets its own server, faults and session, so a connection closed by one cannot
    // affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        server.Send("+OK ready\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK 1 100\r\n");
        c.script(server);
        server.Start();
        FaultyConnection::Faults faults;
        CPopSession session(std::make_unique<FaultyConnection>(faults));
        session.SetTimeout(kTestTimeoutMs);
        ASSERT_TRUE(session.Connect("127.0.0.1", server.Port()));
        ASSERT_TRUE(session.Login(kUser, kPass));
        // Set only now so that the login goes through. The connection sees the change through its
        // reference to faults.
        faults.failSendOf = c.failSendOf;
        session.SetTimeout(200);
        // Each byte of a text buys a second: the one wait runs out long before the whole
        // transfer's bound, however slowly this machine runs the test.
        session.SetLeastRate(1);
        char buffer[64];
        // In the first case LIST itself times out and gives 0, so no RETR follows. In the other
        // two LIST is answered with 7 and the failure comes from Retrieve.
        if (session.GetSize(1) == 7) {
            EXPECT_FALSE(session.Retrieve(1, buffer, sizeof buffer));
        }
        EXPECT_EQ(session.GetError(), c.error);
        // The failure itself closed the connection; the test has not called Close yet.
        EXPECT_EQ(faults.closes, 1);
        // With the fault removed, the next send can fail only because the connection is closed.
        faults.failSendOf.clear();
        EXPECT_EQ(session.GetSize(1), 0);  // answered neither by what was late nor by the server
        const std::string error = session.GetError();
        EXPECT_EQ(error.rfind("sending command LIST 1 is failed with WinSock error #", 0), 0u) << error;
        EXPECT_FALSE(session.Retrieve(1, buffer, sizeof buffer));
        session.Close();
        // Neither the second LIST nor the second RETR reached the server.
        EXPECT_EQ(server.Received(), kLoginSent + c.sent);
    }
}

struct NumberCase {
    const char* name;
    int n;
    std::string text;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class PopRetrieveNumber : public PopSessionTest, public ::testing::WithParamInterface<NumberCase> {};

// The number is checked against the count from STAT, 5 here, before anything is sent or written.
// The marker in the buffer and the bytes sent prove both.
TEST_P(PopRetrieveNumber, OutsideTheCountIsRefusedUnsent)
{
    const NumberCase& c = GetParam();
    ScriptLogin("+OK 5 500\r\n");
    ConnectAndLogIn();
    char buffer[64] = "unchanged";
    EXPECT_FALSE(session.Retrieve(c.n, buffer, sizeof buffer));
    EXPECT_EQ(session.GetError(), c.text);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(Sent(), kLoginSent);
}

// 6 is the first number above the count of 5. INT_MIN has no positive counterpart in an int, so it
// must be compared and printed as it is, not negated.
const NumberCase kNumberCases[] = {
    {"AboveTheCount", 7, "Not exist message 7"},
    {"JustAboveTheCount", 6, "Not exist message 6"},
    {"Negative", -1, "Not exist message -1"},
    {"MostNegative", INT_MIN, "Not exist message -2147483648"},
};

INSTANTIATE_TEST_SUITE_P(PopSession, PopRetrieveNumber, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoomCase {
    const char* name;
    std::size_t room;
    bool ok;
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

class PopRetrieveRoom : public PopSessionTest, public ::testing::WithParamInterface<RoomCase> {};

// The text, the end line while it arrives and the NUL must fit; a buffer of exactly
// room bytes lets the sanitizer catch any write past it.
TEST_P(PopRetrieveRoom, TooLittleRoomFailsWithoutWritingPastIt)
{
    const RoomCase& c = GetParam();
    const std::string message = "Subject: room\r\n\r\n" + std::string(100, 'm') + "\r\n";  // 119 bytes
    // Split after 60 bytes, so a room of 20 runs out within the first piece and one of 122 only
    // when the end line arrives.
    ScriptLogin().ReadLine().Send("+OK\r\n" + message.substr(0, 60)).Pause(30).Send(message.substr(60) + ".\r\n");
    ConnectAndLogIn();
    std::vector<char> buffer(c.room);
    std::size_t length = 0;
    EXPECT_EQ(session.Retrieve(1, buffer.data(), buffer.size(), &length), c.ok);
    if (c.ok) {
        EXPECT_EQ(std::string(buffer.data(), length), message);
    } else {
        EXPECT_EQ(session.GetError(), "Message 1 does not fit in " + std::to_string(c.room) + " bytes");
        // The bytes filled, without the NUL, which always has the last place of the room.
        EXPECT_EQ(length, c.room - 1);
        // The partial text may include the start of the end line. With 122 bytes of room, 121 are
        // filled: the 119 of the message, the dot and the CR. A room of 1 gives an empty string.
        EXPECT_EQ(std::string(buffer.data()), (message + ".\r\n").substr(0, c.room - 1));
    }
}

// The message's 119 bytes, 3 for the dot and its CR LF, and 1 for the NUL make 123, the smallest
// room that works.
const RoomCase kRoomCases[] = {
    {"JustEnough", 119 + 3 + 1, true},
    {"OneByteShortForTheNul", 119 + 3, false},
    {"ShortInTheFirstPiece", 20, false},
    {"OnlyTheNul", 1, false},
};

INSTANTIATE_TEST_SUITE_P(PopSession, PopRetrieveRoom, ::testing::ValuesIn(kRoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A grower is asked only when the room is full, may move the text, and ends the
// retrieval as out of room when it has no more; every room is an exact-size block, so
// the sanitizer sees any write past the one in use.
TEST_F(PopSessionTest, RetrieveGrowsTheRoomWhenTheTextNeedsIt)
{
    const std::string message = std::string(3000, 'g') + "\r\n..dot\r\n";
    // The message has 3009 bytes, so the first ceiling lets the room grow until it fits and the
    // second stops it at 1024.
    for (const std::size_t ceiling : {std::size_t{100000}, std::size_t{2000}}) {
        SCOPED_TRACE(ceiling);
        ScriptedServer server;
        server.Send("+OK ready\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK 1 9\r\n");
        server.ReadLine().Send("+OK\r\n" + message.substr(0, 1500)).Pause(20).Send(message.substr(1500) + ".\r\n");
        server.Start();
        CPopSession pop{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        ASSERT_TRUE(pop.Connect("127.0.0.1", server.Port()));
        ASSERT_TRUE(pop.Login("u", "p"));
        // Keeps every block alive until the end of the round, so that the old one can still be
        // copied from when the text moves to the next.
        std::vector<std::unique_ptr<std::vector<char>>> rooms;
        rooms.push_back(std::make_unique<std::vector<char>>(16));
        std::vector<std::size_t> asked;
        // The grower gets the number of bytes filled, and on success has to return a block that
        // already holds them and set room to its size. nullptr means there is no more and ends the
        // retrieval.
        auto grow = [&](std::size_t filled, std::size_t& room) -> char* {
            asked.push_back(filled);
            // Full means that one byte is left, the one reserved for the NUL.
            EXPECT_EQ(filled + 1, room);
            // With a ceiling of 2000, doubling 1024 would give 2048, so the grower gives up there.
            if (room * 2 > ceiling)
                return nullptr;
            rooms.push_back(std::make_unique<std::vector<char>>(room * 2));
            std::memcpy(rooms.back()->data(), rooms[rooms.size() - 2]->data(), filled);
            room *= 2;
            return rooms.back()->data();
        };
        std::size_t length = 0;
        const bool ok = pop.Retrieve(1, rooms[0]->data(), 16, &length, grow);
        const std::size_t last = rooms.back()->size();
        if (ceiling > message.size()) {
            ASSERT_TRUE(ok) << pop.GetError();
            EXPECT_EQ(std::string(rooms.back()->data(), length), message);
            EXPECT_EQ(asked.size(), 8u);  // 16 doubled to 4096
        } else {
            EXPECT_FALSE(ok);
            // The text names the room reached by growing, 1024, not the 16 bytes it began with.
            EXPECT_EQ(pop.GetError(), "Message 1 does not fit in " + std::to_string(last) + " bytes");
            EXPECT_EQ(length, last - 1);
            EXPECT_EQ(std::string(rooms.back()->data()), message.substr(0, last - 1));
        }
    }
}

TEST_F(PopSessionTest, RetrieveIntoNoRoomSendsNothing)
{
    ScriptLogin();
    ConnectAndLogIn();
    char buffer[1] = {'#'};
    // With a room of 0 there is no place even for the NUL, so the call fails before RETR is sent
    // and must leave the buffer alone.
    EXPECT_FALSE(session.Retrieve(1, buffer, 0));
    EXPECT_EQ(session.GetError(), "Message 1 does not fit in 0 bytes");
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(Sent(), kLoginSent);
}

// ---- Retrieve in large pieces ---------------------------------------------------------

// A server without a network: each command line gets the next reply of a script, and
// each receive gets as much as it asks for. It records every receive: the room asked
// for and the bytes given.
class GreedyConnection final : public platform::Connection {
public:
    struct Receipt {
        std::size_t room;
        std::size_t given;
    };
    // The receipts belong to the test, which reads them while the session owns this connection, so
    // they must outlive it.
    GreedyConnection(std::vector<std::string> replies, std::vector<Receipt>& receipts)
        : m_replies(std::move(replies)), m_receipts(receipts)
    {
    }

    platform::ConnectResult Connect(const std::string&, std::uint16_t, int) override
    {
        // Connecting releases the first reply of the script, the greeting, without a command
        // having been sent.
        m_open = true;
        Answer();
        return platform::ConnectResult::Connected;
    }
    bool SendAll(const char* data, std::size_t length, int) override
    {
        // Counting line ends and not calls keeps one reply per command, however the command is
        // divided among sends.
        for (std::size_t i = 0; i < length; ++i)
            if (data[i] == '\n')
                Answer();
        return m_open;
    }
    long Receive(char* buffer, std::size_t room, int) override
    {
        // m_read never passes the size of m_output, so the subtraction cannot wrap. Replies
        // already released are handed over together if the room allows, with no regard for where
        // one ends.
        const std::size_t given = std::min(room, m_output.size() - m_read);
        std::memcpy(buffer, m_output.data() + m_read, given);
        m_read += given;
        m_receipts.push_back({room, given});
        return static_cast<long>(given);  // 0 once the script is out: the server closed
    }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    int LastError() const override { return 0; }

private:
    void Answer()
    {
        // Once the script is used up nothing is added, and the next receive that has caught up
        // returns 0.
        if (m_next < m_replies.size())
            m_output += m_replies[m_next++];
    }

    std::vector<std::string> m_replies;
    std::vector<Receipt>& m_receipts;
    // All replies released so far. Nothing is removed from it; m_read marks how much has been
    // received.
    std::string m_output;
    std::size_t m_read = 0;
    std::size_t m_next = 0;
    bool m_open = false;
};

// A text of about size bytes in CR LF lines of 80 bytes, one line in ten stuffed.
std::string StuffedText(std::size_t size)
{
    std::string text;
    // Each line is 2 + 76 + 2 = 80 bytes, and lines are added while another whole one fits.
    for (int line = 0; text.size() + 80 <= size; ++line)
        text += (line % 10 == 0 ? ".." : "xx") + std::string(76, static_cast<char>('a' + line % 26)) + "\r\n";
    // Fills the remainder with a last line of 'z'. For a size of 100, one line of 80 is followed
    // by 18 letters and CR LF. If 2 bytes or fewer remain, only the CR LF is added, so a size of
    // 80 gives 82.
    return text + std::string(size - text.size() > 2 ? size - text.size() - 2 : 0, 'z') + "\r\n";
}

// In the order Answer hands them out: greeting, USER, PASS, STAT. A test appends the reply to RETR
// as the fifth.
const std::vector<std::string> kLoginReplies = {"+OK ready\r\n", "+OK\r\n", "+OK\r\n", "+OK 2 900000\r\n"};

// The text in receives as large as the room allows (not one reply buffer at a time),
// and the end line found wherever the boundary between two of them falls inside it.
TEST(PopSessionLargePieces, TextArrivesInLargeReceivesAndItsEndLineIsFoundAcrossThem)
{
    const std::string status = "+OK message follows\r\n";
    // Runs one complete conversation with a fresh session and leaves in receipts the receives of
    // the RETR alone.
    auto retrieve = [&](const std::string& text, std::vector<GreedyConnection::Receipt>& receipts) {
        std::vector<std::string> replies = kLoginReplies;
        replies.push_back(status + text + ".\r\n");
        auto connection = std::make_unique<GreedyConnection>(replies, receipts);
        CPopSession session(std::move(connection));
        EXPECT_TRUE(session.Connect("mail.example", 110));
        EXPECT_TRUE(session.Login(kUser, kPass));
        // Drops the receives of the login, so that the counts and positions below start with the
        // reply to RETR.
        receipts.clear();
        std::vector<char> buffer(text.size() + SESSION_BUFFER_SIZE);
        std::size_t length = 0;
        EXPECT_TRUE(session.Retrieve(1, buffer.data(), buffer.size(), &length)) << session.GetError();
        EXPECT_EQ(length, text.size());
        EXPECT_TRUE(std::string(buffer.data(), length) == text);
    };

    // A text of 900 KB: a few receives, most of them far larger than the reply buffer.
    std::vector<GreedyConnection::Receipt> receipts;
    retrieve(StuffedText(900000), receipts);
    // At 4096 bytes a time the text would take about 220 receives.
    EXPECT_LE(receipts.size(), 12u);
    std::size_t largest = 0;
    for (const auto& receipt : receipts)
        largest = std::max(largest, receipt.room);
    EXPECT_GE(largest, std::size_t{128 * 1024});

    // Where the first large receive ends, counted in the reply's bytes.
    std::size_t boundary = 0;
    // Adds up what the receives gave, up to and including the first that asked for more than the
    // reply buffer. The sum is the position in the reply where that receive ended.
    for (const auto& receipt : receipts) {
        boundary += receipt.given;
        if (receipt.room > static_cast<std::size_t>(SESSION_BUFFER_SIZE))
            break;
    }
    ASSERT_GT(boundary, static_cast<std::size_t>(SESSION_BUFFER_SIZE));
    // The end line CR LF "." CR LF ends `after` bytes past that boundary: from wholly
    // after it, through each of its bytes, to wholly before it.
    for (int after = 6; after >= -1; --after) {
        SCOPED_TRACE(after);
        // The reply is the status line, the text and the 3 bytes of the dot line, so a text of
        // this size makes it end at boundary + after. With after at 2, the dot is the last byte
        // before the boundary and its CR LF comes after it. At -1 the conversion to an unsigned
        // type wraps, and the sum still comes out one lower.
        const std::size_t textSize = boundary + after - status.size() - 3;
        retrieve(StuffedText(textSize), receipts);
    }
}

// Bytes after the end line are the next reply's; a server that sends far more than a
// reply unasked, into a room with space for all of it, overflows nothing, and the next
// command reads what was kept.
TEST(PopSessionLargePieces, AFloodAfterTheEndLineKeepsABufferOfItForTheNextReply)
{
    const std::string text = StuffedText(100000);
    std::vector<std::string> replies = kLoginReplies;
    // The reply to LIST and 100000 further bytes are released together with the message, before
    // LIST is sent.
    replies.push_back("+OK\r\n" + text + ".\r\n+OK 2 44\r\n" + std::string(100000, '!'));
    std::vector<GreedyConnection::Receipt> receipts;
    CPopSession session(std::make_unique<GreedyConnection>(replies, receipts));
    ASSERT_TRUE(session.Connect("mail.example", 110));
    ASSERT_TRUE(session.Login(kUser, kPass));
    // Four times the text, so the receives may bring in the whole flood behind the end line.
    std::vector<char> buffer(4 * text.size());
    std::size_t length = 0;
    ASSERT_TRUE(session.Retrieve(1, buffer.data(), buffer.size(), &length)) << session.GetError();
    EXPECT_TRUE(std::string(buffer.data(), length) == text);
    // The script has no reply left for this LIST, so 44 can only come from the bytes kept after
    // the end line.
    EXPECT_EQ(session.GetSize(2), 44);
}

// ---- Close ---------------------------------------------------------------------------

TEST(PopSessionClose, ClosesTheConnectionOnceAndKeepsTheText)
{
    ScriptedServer server;
    // The server holds the connection open, so any close counted is the client's.
    server.Send("+OK ready\r\n").Stall();
    server.Start();
    FaultyConnection::Faults faults;
    {
        CPopSession session(std::make_unique<FaultyConnection>(faults));
        session.SetTimeout(kTestTimeoutMs);
        ASSERT_TRUE(session.Connect("127.0.0.1", server.Port()));
        session.Close();
        // The second Close finds the connection closed and must neither count again nor change the
        // text.
        session.Close();
        EXPECT_EQ(session.GetError(), "+OK ready");
        EXPECT_EQ(faults.closes, 1);
        EXPECT_EQ(session.GetSize(1), 0);  // nothing left to talk through
    }
    // Checked again after the session's destructor has run, which must not close the connection a
    // second time.
    EXPECT_EQ(faults.closes, 1);
    // Close sends no command of its own before it lets go.
    EXPECT_EQ(server.Received(), "");
}

// ---- The password never shows -------------------------------------------------------

TEST(PopSessionPassword, NeverAppearsInAnyText)
{
    struct Run {
        std::function<void(ScriptedServer&)> script;  // after the greeting
        std::string failSendOf;
    };
    // The login ends in a different way each time: PASS refused, a close after PASS, silence after
    // PASS, a failed send of PASS, and success. Each way builds its texts along another path.
    const std::vector<Run> runs = {
        {[](ScriptedServer& s) { s.ReadLine().Send("+OK\r\n").ReadLine().Send("-ERR bad\r\n"); }, ""},
        {[](ScriptedServer& s) { s.ReadLine().Send("+OK\r\n").ReadLine(); }, ""},
        {[](ScriptedServer& s) { s.ReadLine().Send("+OK\r\n").ReadLine().Stall(); }, ""},
        {[](ScriptedServer& s) { s.ReadLine().Send("+OK\r\n").Stall(); }, "PASS"},
        {[](ScriptedServer& s) { s.ReadLine().Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK 1 1\r\n"); }, ""},
    };
    // The second password is 5009 bytes long, too long for a command, so it takes the path of the
    // login refused unsent. It ends with kPass, so the search below works for both.
    for (const std::string& pass : {kPass, std::string(5000, 'P') + kPass}) {
        for (const Run& run : runs) {
            ScriptedServer server;
            server.Send("+OK ready\r\n");
            run.script(server);
            server.Start();
            FaultyConnection::Faults faults;
            faults.failSendOf = run.failSendOf;
            CPopSession session(std::make_unique<FaultyConnection>(faults));
            // Short, because one run waits for a reply that does not come.
            session.SetTimeout(200);
            ASSERT_TRUE(session.Connect("127.0.0.1", server.Port()));
            std::vector<std::string> texts;
            // The result is ignored, as most runs are meant to fail. What matters is the text left
            // behind, here and after the two later commands.
            session.Login(kUser, pass);
            texts.push_back(session.GetError());
            session.GetSize(1);
            texts.push_back(session.GetError());
            char buffer[16];
            session.Retrieve(1, buffer, sizeof buffer);
            texts.push_back(session.GetError());
            for (const std::string& text : texts)
                EXPECT_EQ(text.find(kPass), std::string::npos) << text;
        }
    }
}

}  // namespace
