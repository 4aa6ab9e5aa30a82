// The senders and subjects of new mail for a notification: read with TOP n 0, or from the
// text the forwarding pass retrieved anyway, for the newest messages only; nothing on the
// wire while the setting is off.
#include <gtest/gtest.h>

#include "check/FakeServersCheck.h"
#include "platform/TextConverter.h"

namespace {

// Each Check() is one whole check over the state left by the one before it, so a test changes the
// mailbox between two calls to decide what is new. The POP transcript grows over all checks of a
// test unless the test clears it.
class SummaryCheckTest : public FakeServersCheck {
protected:
    SummaryCheckTest()
    {
        // Summaries need both this setting and a converter; OffOrWithoutAConverterNothingIsRead
        // takes away one at a time.
        settings.m_bNotifySenders = 1;
        services.text = &platform::SystemTextConverter();
    }

    CheckResult Check()
    {
        // The check object is new at every call, so what one check hands to the next has to travel
        // through the members passed in here.
        const CheckResult result = CMailboxCheck(settings, state, journal, services).Run(nullptr);
        // This relies on the order of the enumerators: an outcome before Empty leaves lastCount
        // alone, so the next check still compares with the last count that was taken over.
        if (result.outcome >= CheckOutcome::Empty)
            state.lastCount = result.count;
        return result;
    }
    // The TOP and RETR commands sent so far, in order.
    std::string Reads() const
    {
        std::string reads;
        // Every line of the transcript has to end in CRLF, because the step to the next line is
        // two characters past the one found.
        for (std::size_t at = 0; at < pop.transcript.size();) {
            const std::size_t end = pop.transcript.find("\r\n", at);
            const std::string line = pop.transcript.substr(at, end - at);
            // With position 0, rfind can match only at the start of the line, so a command's name
            // further inside a line is not counted.
            if (line.rfind("TOP", 0) == 0 || line.rfind("RETR", 0) == 0)
                reads += (reads.empty() ? "" : ", ") + line;
            at = end + 2;
        }
        return reads;
    }
    static std::vector<std::string> Subjects(const CheckResult& result)
    {
        std::vector<std::string> subjects;
        for (const MailSummary& summary : result.summaries)
            subjects.push_back(summary.sender + " | " + summary.subject);
        return subjects;
    }
};

}  // namespace

TEST_F(SummaryCheckTest, TheNewestNewMessagesAreNamedNewestFirstFromTheirHeaders)
{
    // The state starts with no messages counted, so these two are new as well and the first check
    // already reads TOP 2 and TOP 1.
    pop.SetMessageCount(2);
    Check();
    pop.SetMessageCount(9);  // seven new
    const CheckResult result = Check();
    // In the second check 9 - 2 = 7 messages are new, numbers 3 to 9. Only the newest five, 9 down
    // to 5, are read; 4 and 3 are counted in arrived but stay unnamed.
    EXPECT_EQ(Reads(), "TOP 2 0, TOP 1 0, TOP 9 0, TOP 8 0, TOP 7 0, TOP 6 0, TOP 5 0");
    EXPECT_EQ(Subjects(result), (std::vector<std::string>{
                                    "sender@example.org | message 9", "sender@example.org | message 8",
                                    "sender@example.org | message 7", "sender@example.org | message 6",
                                    "sender@example.org | message 5"}));
    EXPECT_EQ(result.arrived, 7);
}

TEST_F(SummaryCheckTest, OffOrWithoutAConverterNothingIsRead)
{
    // The first round has the setting on and no converter, the second a converter and the setting
    // off.
    for (const bool withConverter : {false, true}) {
        SCOPED_TRACE(withConverter);
        pop.transcript.clear();
        // Without a fresh state the second round would find the same three messages already
        // counted, and arrived would not be 3 again.
        state = {};
        settings.m_bNotifySenders = withConverter ? 0 : 1;
        services.text = withConverter ? &platform::SystemTextConverter() : nullptr;
        pop.SetMessageCount(3);
        const CheckResult result = Check();
        EXPECT_EQ(result.arrived, 3);
        EXPECT_TRUE(result.summaries.empty());
        EXPECT_EQ(Reads(), "");
    }
}

TEST_F(SummaryCheckTest, AForwardedMessageIsNamedFromItsTextWithoutTop)
{
    settings.m_bForward = 1;
    pop.SetMessageCount(2);
    const CheckResult result = Check();
    // Forwarding retrieves in ascending order, yet the summaries below still come newest first. No
    // TOP is sent because the retrieved text already holds the headers.
    EXPECT_EQ(Reads(), "RETR 1, RETR 2");
    EXPECT_EQ(Subjects(result),
              (std::vector<std::string>{"sender@example.org | message 2", "sender@example.org | message 1"}));
}

TEST_F(SummaryCheckTest, CountingByIdsTheArrivalsAreNamed)
{
    settings.m_bUidl = 1;
    pop.SetMessageCount(3);
    Check();  // the first listing: what is there is old
    // One message goes and two come, so the count rises only from 3 to 4 while two ids are new.
    // The arrivals stand at numbers 3 and 4, which are the ones read.
    pop.messages.erase(pop.messages.begin());
    pop.messages.push_back(FakePopServer::GeneratedMessage(20));
    pop.messages.push_back(FakePopServer::GeneratedMessage(21));
    const CheckResult result = Check();
    EXPECT_EQ(Reads(), "TOP 4 0, TOP 3 0");
    EXPECT_EQ(Subjects(result),
              (std::vector<std::string>{"sender@example.org | message 21", "sender@example.org | message 20"}));
}

TEST_F(SummaryCheckTest, AHeaderThatCannotBeReadLeavesItsMessageCountedOnly)
{
    // A refused TOP costs only the summary: the arrival is still reported as Changed, and the
    // refusal does not count as a failed forward.
    pop.topRefused = true;
    pop.SetMessageCount(2);
    const CheckResult result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::Changed);
    EXPECT_FALSE(result.forwardFailed);
    EXPECT_TRUE(result.summaries.empty());
    journal->Close();
    const std::string written = ReadFileBytes(journalPath);
    // Message 2 is the newest, so its header is among those asked for; the journal keeps the
    // command together with the server's own answer.
    EXPECT_NE(written.find("Command Top 2 is failed\r\n-ERR command not valid here\r\n\r\n"), std::string::npos)
        << written;
}

TEST_F(SummaryCheckTest, EncodedWordsAreDecodedThroughThePlatformsConverter)
{
    // The two headers use different charsets and different encodings, base64 and Q, and both must
    // come out in the encoding of the expected literal. The sender is given by the display name,
    // without the address.
    pop.messages = {"From: =?KOI8-R?B?8NLJ18XU?= <p@example.org>\r\nSubject: =?UTF-8?Q?=D0=9E=D1=82=D1=87=D1=91=D1=82?=\r\n"
                    "\r\nbody\r\n"};
    const CheckResult result = Check();
    EXPECT_EQ(Subjects(result), std::vector<std::string>{"Привет | Отчёт"});
}
