// A check that tells new mail by unique ids, against a POP3 and an SMTP server in memory:
// what it announces, what it forwards (each message once), and what it does when the
// listing or the seen messages' file is not to be trusted.
#include <gtest/gtest.h>

#include "check/FakeServersCheck.h"
#include "check/SeenStore.h"
#include "mail/PopSession.h"
#include "servers/DotStuffed.h"

namespace {

const std::string kForward = "me@forward.test";
const std::string kPager = "pager@gateway.test";

class UidCheckTest : public FakeServersCheck {
protected:
    UidCheckTest()
    {
        settings.m_bUidl = 1;
        settings.m_bForward = 1;
    }

    CheckResult Check()
    {
        const CheckResult result = CMailboxCheck(settings, state, journal, services, run).Run(nullptr);
        state.uidlRefused = result.uidlRefused;
        if (result.outcome >= CheckOutcome::Empty)
            state.lastCount = result.count;
        return result;
    }

    // The journal's lines written since the last call.
    std::string NewJournal()
    {
        journal->Close();
        const std::string all = ReadFileBytes(journalPath);
        platform::FileError error;
        journal->Open(journalPath, platform::JournalMode::Append, error);
        const std::string added = all.substr(m_journalSeen);
        m_journalSeen = all.size();
        return added;
    }

    // The subjects' numbers of the messages accepted by the SMTP server, in order.
    std::vector<std::string> Delivered() const
    {
        std::vector<std::string> subjects;
        for (const auto& delivery : smtp.accepted) {
            const std::size_t at = delivery.data.find("Subject: message ");
            subjects.push_back(delivery.to + " " + delivery.data.substr(at + 17, delivery.data.find('\r', at) - at - 17));
        }
        return subjects;
    }

    void Add(int number) { pop.messages.push_back(FakePopServer::GeneratedMessage(number)); }

    const CSeenStore Stored()
    {
        const std::string mailbox = CSeenStore::MailboxName("pop.test", 110, pop.user);
        CSeenStore store;
        std::string problem;
        EXPECT_TRUE(store.FromText(files.stateFiles[CSeenStore::FileName(mailbox)], mailbox, problem)) << problem;
        return store;
    }

    // The checks of one run, which has said already that the password goes unencrypted
    // (MailboxCheckTest shows that block).
    std::shared_ptr<CheckRunMemory> run = [this] {
        auto memory = std::make_shared<CheckRunMemory>();
        memory->FirstPlainPassword(CSeenStore::MailboxName("pop.test", 110, pop.user));
        return memory;
    }();

private:
    std::size_t m_journalSeen = 0;
};

const std::string kStamp = "01.03.2003 09:05:03 ";

std::string NewMailBlock(int arrived)
{
    return StoredText(kStamp + "Получена новая почта (" + std::to_string(arrived) + ")\r\n\r\n");
}

}  // namespace

// Deletions elsewhere are no news; every arrival is announced once and forwarded once,
// also after a restart and when a deletion and an arrival keep the count the same.
TEST_F(UidCheckTest, TellsArrivalsFromDeletionsAndForwardsEachOnce)
{
    pop.SetMessageCount(3);
    const struct Step {
        const char* what;
        std::function<void()> change;
        CheckOutcome outcome;
        int arrived;
        std::vector<std::string> delivered;  // by this check
    } steps[] = {
        {"the first check records what is there", [] {}, CheckOutcome::Unchanged, 0, {}},
        {"two arrive", [&] { Add(4), Add(5); }, CheckOutcome::Changed, 2, {kForward + " 4", kForward + " 5"}},
        {"nothing new", [] {}, CheckOutcome::Unchanged, 0, {}},
        {"two deleted elsewhere: a fall, no news", [&] { pop.messages.erase(pop.messages.begin(), pop.messages.begin() + 2); },
         CheckOutcome::Unchanged, 0, {}},
        {"one deleted and one arrived between two checks", [&] { pop.messages.erase(pop.messages.begin()), Add(6); },
         CheckOutcome::Changed, 1, {kForward + " 6"}},
        {"a restart: the store remembers", [&] { state = MailboxState{}; }, CheckOutcome::Unchanged, 0, {}},
        {"all deleted", [&] { pop.messages.clear(); }, CheckOutcome::Empty, 0, {}},
        {"mail again", [&] { Add(7); }, CheckOutcome::Changed, 1, {kForward + " 7"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const std::size_t before = smtp.accepted.size();
        const CheckResult result = Check();
        EXPECT_EQ(result.outcome, step.outcome);
        EXPECT_TRUE(result.byIds);
        EXPECT_EQ(result.arrived, step.arrived);
        std::vector<std::string> delivered = Delivered();
        delivered.erase(delivered.begin(), delivered.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(delivered, step.delivered);
        const std::string journal = NewJournal();
        if (step.arrived > 0)
            EXPECT_EQ(journal.substr(0, NewMailBlock(step.arrived).size()), NewMailBlock(step.arrived));
        else
            EXPECT_EQ(journal, "");
        EXPECT_EQ(Stored().messages.size(), pop.messages.size());
    }
}

// A copy the SMTP server refused is sent at the next check; one it accepted is never sent
// again, also when the other copy of the same message had to wait.
TEST_F(UidCheckTest, ACopyThatFailedIsSentAgainAndOnlyIt)
{
    settings.m_bPager = 1;
    settings.m_strPagerAddress = kPager;
    settings.m_strPagerId = "5551234";
    Check();  // an empty mailbox, recorded
    Add(1);
    smtp.refused = {kForward};
    EXPECT_EQ(Check().outcome, CheckOutcome::Changed);
    EXPECT_EQ(Delivered(), std::vector<std::string>{kPager + " 1"});
    EXPECT_TRUE(Stored().messages.begin()->second.due);

    smtp.refused.clear();
    EXPECT_EQ(Check().outcome, CheckOutcome::Unchanged) << "not announced twice";
    EXPECT_EQ(Delivered(), (std::vector<std::string>{kPager + " 1", kForward + " 1"}));
    EXPECT_FALSE(Stored().messages.begin()->second.due);
    Check();
    EXPECT_EQ(smtp.accepted.size(), 2u);

    // With the SMTP server away nothing is lost: the message waits for it.
    Add(2);
    smtp.reachable = false;
    Check();
    smtp.reachable = true;
    Check();
    EXPECT_EQ(Delivered(), (std::vector<std::string>{kPager + " 1", kForward + " 1", kPager + " 2", kForward + " 2"}));
}

TEST_F(UidCheckTest, ServerWithoutUidlFallsBackToTheCountAndSaysSoOnce)
{
    pop.uidlRefused = true;
    pop.SetMessageCount(2);
    CheckResult result = Check();
    EXPECT_FALSE(result.byIds);
    EXPECT_TRUE(result.uidlRefused);
    EXPECT_EQ(result.outcome, CheckOutcome::Changed);
    EXPECT_EQ(result.arrived, 2);
    const std::string journal = NewJournal();
    EXPECT_EQ(journal.substr(0, kStamp.size() + 27), kStamp + "POP-server pop.test refuses");
    EXPECT_NE(journal.find("-ERR command not valid here\r\n\r\n"), std::string::npos) << journal;

    Add(3);
    result = Check();
    EXPECT_EQ(result.arrived, 1);
    EXPECT_EQ(NewJournal().find("refuses"), std::string::npos) << "said once";
    EXPECT_EQ(Delivered(), (std::vector<std::string>{kForward + " 1", kForward + " 2", kForward + " 3"}));
}

TEST_F(UidCheckTest, AFaultyListingIsSaidAndNeverForwardsTheMessagesItConfuses)
{
    pop.SetMessageCount(3);
    pop.uids = {"a", std::string(10000, 'L'), "a"};  // a long id kept whole; one id twice
    Check();
    const std::string journal = NewJournal();
    EXPECT_NE(journal.find("The UIDL listing of POP-server pop.test is faulty"), std::string::npos) << journal;
    EXPECT_NE(journal.find("the same id"), std::string::npos) << journal;
    ASSERT_EQ(Stored().messages.size(), 1u);
    EXPECT_EQ(Stored().messages.begin()->first, std::string(10000, 'L'));

    Add(4);  // a new message beside the confused ones
    pop.uids.push_back("d");
    EXPECT_EQ(Check().arrived, 1);
    EXPECT_EQ(Delivered(), std::vector<std::string>{kForward + " 4"});

    pop.uids[1] = std::string(UIDL_MAX_LINE + 10, 'L');  // a line beyond the bound
    const CheckResult result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::NotTracked);
    EXPECT_NE(NewJournal().find("longer than"), std::string::npos);
    EXPECT_EQ(smtp.accepted.size(), 1u);
}

TEST_F(UidCheckTest, ANewIdForEveryMessageIsTakenAsSeenNotForwarded)
{
    pop.SetMessageCount(UIDL_NEW_AT_ONCE_LIMIT + 10);
    Check();
    for (std::size_t i = 0; i < pop.messages.size(); ++i)
        pop.uids.push_back("rebuilt-" + std::to_string(i));
    const CheckResult result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::Unchanged);
    EXPECT_NE(NewJournal().find(std::to_string(UIDL_NEW_AT_ONCE_LIMIT + 10) + " messages look new at once"),
              std::string::npos);
    EXPECT_TRUE(smtp.accepted.empty());
    Add(999);
    EXPECT_EQ(Check().arrived, 1) << "and mail goes on as before";
}

// Faults of the seen messages' file: each is said, and none makes a message go out twice.
TEST_F(UidCheckTest, ASeenFileThatCannotBeTrustedForwardsNothingTwice)
{
    pop.SetMessageCount(2);
    Check();
    const std::string name = files.stateFiles.begin()->first;
    const std::string good = files.stateFiles[name];
    Add(3);
    files.stateUnwritable = true;
    CheckResult result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::NotTracked);
    EXPECT_NE(NewJournal().find("The list of seen messages cannot be written: cannot write state/"), std::string::npos);
    EXPECT_TRUE(smtp.accepted.empty()) << "a message whose mark cannot be kept is not sent";

    files.stateUnwritable = false;
    EXPECT_EQ(Check().arrived, 1);
    EXPECT_EQ(Delivered(), std::vector<std::string>{kForward + " 3"});

    for (const std::string& damaged : {good.substr(0, good.size() / 2), std::string("garbage")}) {
        files.stateFiles[name] = damaged;
        Add(static_cast<int>(pop.messages.size()) + 10);
        result = Check();
        EXPECT_EQ(result.arrived, 0) << "the messages there are taken as seen";
        EXPECT_NE(NewJournal().find("The list of seen messages cannot be read: " + name), std::string::npos);
    }
    files.stateNotOwn = true;
    Check();
    EXPECT_NE(NewJournal().find("belongs to another user"), std::string::npos);
    EXPECT_EQ(smtp.accepted.size(), 1u);
}

// Counting by ids, a message that could not be retrieved is not sent as an empty one:
// it waits for the next check.
TEST_F(UidCheckTest, AMessageThatCannotBeRetrievedWaitsInsteadOfGoingOutEmpty)
{
    Check();
    Add(1);
    Add(2);
    pop.unretrievable = {1};
    EXPECT_EQ(Check().arrived, 2);
    EXPECT_EQ(Delivered(), std::vector<std::string>{kForward + " 2"});
    const std::string journal = NewJournal();
    EXPECT_NE(journal.find("Command Retr 1 is failed\r\n-ERR message is locked\r\n\r\n"), std::string::npos) << journal;
    pop.unretrievable.clear();
    Check();
    EXPECT_EQ(Delivered(), (std::vector<std::string>{kForward + " 2", kForward + " 1"}));
}
