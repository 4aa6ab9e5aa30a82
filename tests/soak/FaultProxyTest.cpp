// The soak's own tools: the fault proxy against a scripted server, and the journal reader.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "JournalBlocks.h"
#include "platform/Connection.h"
#include "servers/FaultProxy.h"
#include "servers/ScriptedServer.h"

namespace {

// Two lines of 11 bytes each, 22 in all. The tests place their faults by offset in this text, so
// changing it moves what they strike.
const std::string kReply = "+OK ready\r\n+OK 2 320\r\n";

// Connects through the proxy, sends one line, and reads until the server closes.
struct Through {
    std::string received;
    long failedAfterMs = -1;  // when a receive failed (a time-out), else -1
};

// Runs one whole client exchange and returns what arrived, including the bytes before a failure.
// It uses EXPECT because ASSERT can stand only in a function that returns void.
Through TalkThrough(FaultProxy& proxy, int timeoutMs = 2000)
{
    Through result;
    auto connection = platform::CreateTcpConnection();
    EXPECT_EQ(connection->Connect("127.0.0.1", proxy.Port(), timeoutMs), platform::ConnectResult::Connected);
    // 9 is the length of the line with its CR LF.
    EXPECT_TRUE(connection->SendAll("USER me\r\n", 9, timeoutMs));
    // Taken after the send, so failedAfterMs covers the time spent receiving, over all rounds of
    // the loop.
    const auto begin = std::chrono::steady_clock::now();
    char buffer[4096];
    for (;;) {
        const long got = connection->Receive(buffer, sizeof buffer, timeoutMs);
        // A negative result ends the loop as a failure, zero as a close by the other side, and a
        // positive count is appended. Only the failure sets failedAfterMs, so -1 afterwards means
        // the connection was closed.
        if (got < 0) {
            result.failedAfterMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         std::chrono::steady_clock::now() - begin)
                                                         .count());
            break;
        }
        if (got == 0)
            break;
        result.received.append(buffer, static_cast<std::size_t>(got));
    }
    connection->Close();
    return result;
}

// Makes a plan that ignores its argument and gives the same fault each time. The fault is captured
// by value, so the plan may outlive the caller's object.
FaultProxy::Plan Always(Fault fault)
{
    return [fault](std::uint64_t) { return fault; };
}

class FaultProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reply leaves in two pieces, split after its first line (11 bytes) with a pause of 20
        // between them, so a test also covers a reply that does not arrive at once.
        server.ReadLine().Send(kReply.substr(0, 11)).Pause(20).Send(kReply.substr(11));
        server.Start();
    }
    // Belongs to the fixture and so outlives the proxy that a test body creates on its port.
    ScriptedServer server;
};

TEST_F(FaultProxyTest, WithoutAFaultEveryBytePassesBothWays)
{
    FaultProxy proxy("127.0.0.1", server.Port(), FaultProxy::NoFaults());
    ASSERT_TRUE(proxy.Listening());
    EXPECT_EQ(TalkThrough(proxy).received, kReply);
    EXPECT_EQ(server.Received(), "USER me\r\n");
    ASSERT_TRUE(proxy.WaitIdle(2000));
    // A connection that no fault struck is counted under None.
    EXPECT_EQ(proxy.Injected(FaultKind::None), 1u);
    EXPECT_TRUE(proxy.TakeStruck().empty());
}

TEST_F(FaultProxyTest, CutEndsTheConnectionAtTheChosenByte)
{
    // The offset counts from zero and the byte at it is not passed on: bytes 0 to 13 arrive, which
    // is the first line and "+OK" of the second.
    FaultProxy proxy("127.0.0.1", server.Port(), Always({FaultKind::Cut, Direction::ToClient, 14}));
    EXPECT_EQ(TalkThrough(proxy).received, kReply.substr(0, 14));
    ASSERT_TRUE(proxy.WaitIdle(2000));
    EXPECT_EQ(proxy.Injected(FaultKind::Cut), 1u);
    EXPECT_EQ(proxy.TakeStruck(), std::vector<FaultKind>{FaultKind::Cut});
}

TEST_F(FaultProxyTest, CutTowardsTheServerPassesOnlyTheBytesBefore)
{
    // The server gets "USER" without a line end, so its ReadLine is never satisfied and it sends
    // no reply; the client therefore receives nothing.
    FaultProxy proxy("127.0.0.1", server.Port(), Always({FaultKind::Cut, Direction::ToServer, 4}));
    EXPECT_EQ(TalkThrough(proxy).received, "");
    EXPECT_EQ(server.Received(), "USER");
}

TEST_F(FaultProxyTest, StallHoldsTheConnectionPastTheClientsTimeOut)
{
    FaultProxy proxy("127.0.0.1", server.Port(), Always({FaultKind::Stall, Direction::ToClient, 3}));
    const Through through = TalkThrough(proxy, 300);
    EXPECT_EQ(through.received, kReply.substr(0, 3));
    // The receive waits 300 ms; the bound of 250 leaves room for timer inaccuracy. It also rejects
    // -1, the value left when the connection was closed and did not time out.
    EXPECT_GE(through.failedAfterMs, 250);
    ASSERT_TRUE(proxy.WaitIdle(2000)) << "the stalled connection ends when the client closes";
    EXPECT_EQ(proxy.Injected(FaultKind::Stall), 1u);
}

TEST_F(FaultProxyTest, DelayHoldsTheChosenByteBackOnce)
{
    Fault delay{FaultKind::Delay, Direction::ToClient, 5};
    delay.delayMs = 150;
    FaultProxy proxy("127.0.0.1", server.Port(), Always(delay));
    // Taken before connecting, so the time measured includes the whole exchange. Only a lower
    // bound is checked, as a slow machine may take longer.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(TalkThrough(proxy).received, kReply);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(150));
    EXPECT_EQ(proxy.Injected(FaultKind::Delay), 1u);
}

// How the client's receives fall depends on when it reads: only the bytes are certain.
TEST_F(FaultProxyTest, SplitPassesEveryByteInOrder)
{
    for (const Direction direction : {Direction::ToClient, Direction::ToServer}) {
        Fault split{FaultKind::Split, direction, 2};
        split.length = direction == Direction::ToClient ? 8 : 1000;
        // Each direction gets a new server, whose script sends the reply in one call, so the
        // script itself does not divide it. It is declared before the proxy and so is destroyed
        // after it.
        ScriptedServer upstream;
        upstream.ReadLine().Send(kReply);
        upstream.Start();
        FaultProxy proxy("127.0.0.1", upstream.Port(), Always(split));
        EXPECT_EQ(TalkThrough(proxy).received, kReply);
        EXPECT_EQ(upstream.Received(), "USER me\r\n");
        EXPECT_EQ(proxy.Injected(FaultKind::Split), 1u);
    }
}

TEST_F(FaultProxyTest, FlipChangesTheChosenByteOnly)
{
    Fault flip{FaultKind::Flip, Direction::ToClient, 1};
    flip.mask = 0x04;
    FaultProxy proxy("127.0.0.1", server.Port(), Always(flip));
    std::string expected = kReply;
    // The mask is applied by exclusive or: 'O' is 0x4F, and 0x4F ^ 0x04 is 0x4B, so the client
    // should read "+KK ready".
    expected[1] = static_cast<char>(expected[1] ^ 0x04);
    EXPECT_EQ(TalkThrough(proxy).received, expected);
    EXPECT_EQ(proxy.Injected(FaultKind::Flip), 1u);
}

TEST_F(FaultProxyTest, AFaultBeyondTheLastByteNeverStrikes)
{
    FaultProxy proxy("127.0.0.1", server.Port(), Always({FaultKind::Cut, Direction::ToClient, 1000}));
    EXPECT_EQ(TalkThrough(proxy).received, kReply);
    ASSERT_TRUE(proxy.WaitIdle(2000));
    // Injected counts faults that struck, not faults that were planned: offset 1000 lies beyond
    // the 22 bytes of the reply, so this connection counts as None.
    EXPECT_EQ(proxy.Injected(FaultKind::Cut), 0u);
    EXPECT_EQ(proxy.Injected(FaultKind::None), 1u);
}

// Two plans made from the same seed are asked for the same 2000 indexes and must agree on each, so
// a run can be repeated from its seed alone.
TEST(FaultProxyPlan, ARandomPlanFollowsFromItsSeedAndMixesEveryKind)
{
    FaultProxy::Mix mix;
    mix.flipWindow = 10;
    const FaultProxy::Plan plan = FaultProxy::RandomPlan(7, mix);
    const FaultProxy::Plan again = FaultProxy::RandomPlan(7, mix);
    int kinds[kFaultKinds] = {};
    for (std::uint64_t i = 0; i < 2000; ++i) {
        const Fault fault = plan(i);
        const Fault same = again(i);
        EXPECT_TRUE(fault.kind == same.kind && fault.offset == same.offset && fault.direction == same.direction);
        // The kind serves as an index, so the values of FaultKind must run from 0 to kFaultKinds -
        // 1.
        ++kinds[static_cast<int>(fault.kind)];
        if (fault.kind == FaultKind::Flip) {
            EXPECT_EQ(fault.direction, Direction::ToClient);
            EXPECT_LT(fault.offset, 10u);
        }
        // A mask of 0 would leave the byte as it was, and a flip would change nothing.
        EXPECT_NE(fault.mask, 0);
        EXPECT_LT(fault.delayMs, mix.maxDelayMs + 1);
    }
    for (int kind = 0; kind < kFaultKinds; ++kind)
        EXPECT_GT(kinds[kind], 0) << FaultKindName(static_cast<FaultKind>(kind));
}

// The journal reader.
const std::string kStamp = "01.03.2003 09:05:03 ";
// rfind with position 0 tests for a prefix only. Of the headlines below, "Unable connect to X" and
// "Command Retr 3 is failed" carry an error text; "Message 3 sent" and "A" do not.
bool CarriesError(const std::string& headline) { return headline.rfind("Unable", 0) == 0 || headline.rfind("Command", 0) == 0; }

// One input with the expected verdict. The number of blocks counts only for a well-formed input;
// the malformed cases leave it at 0.
struct JournalCase {
    const char* name;
    std::string bytes;
    bool wellFormed;
    std::size_t blocks;
};

class JournalBlocksTest : public ::testing::TestWithParam<JournalCase> {};

TEST_P(JournalBlocksTest, Reads)
{
    std::vector<JournalBlock> blocks;
    std::string why;
    EXPECT_EQ(ReadJournalBlocks(GetParam().bytes, kStamp, CarriesError, blocks, why), GetParam().wellFormed) << why;
    // The reader hands over blocks as it completes them, so after a failure the vector may hold
    // those before the bad one, and its size is not compared.
    if (GetParam().wellFormed) {
        EXPECT_EQ(blocks.size(), GetParam().blocks);
    }
}

const std::string S = kStamp;
// The cases differ mostly in what an empty line means. After "A" two empty lines are an error,
// while after "Unable connect to X" the first is the empty error text and the second closes the
// block.
INSTANTIATE_TEST_SUITE_P(
    Journal, JournalBlocksTest,
    ::testing::Values(
        JournalCase{"Empty", "", true, 0},
        JournalCase{"OneBlock", S + "Unable connect to X\r\nconnect() failed with error 111\r\n\r\n", true, 1},
        JournalCase{"EmptyErrorText", S + "Unable connect to X\r\n\r\n\r\n" + S + "A\r\n\r\n", true, 2},
        JournalCase{"ErrorTextThenSendResult", S + "Command Retr 3 is failed\r\n\r\n" + S + "Message 3 sent\r\n\r\n", true, 1},
        JournalCase{"ErrorTextEndingInALineFeed", S + "Unable connect\r\nconnect() failed\r\n\r\n\r\n", true, 1},
        JournalCase{"NoClosingEmptyLine", S + "A\r\n" + "detail\r\n" + S + "B\r\n\r\n", false, 0},
        JournalCase{"RetrFailureEndedByItsBlank", S + "Command Retr 3 is failed\r\nrecv() failed\r\n\r\n", true, 1},
        JournalCase{"TwoClosingEmptyLines", S + "A\r\n\r\n\r\n", false, 0},
        JournalCase{"BeginsUnstamped", "detail\r\n\r\n", false, 0},
        JournalCase{"LastLineWithoutCrLf", S + "A\r\n\r\n" + S + "B", false, 0},
        JournalCase{"BareLineFeed", S + "A\n\r\n", false, 0},
        JournalCase{"WrongStamp", "02.03.2003 09:05:03 A\r\n\r\n", false, 0}),
    [](const ::testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.name); });

}  // namespace
