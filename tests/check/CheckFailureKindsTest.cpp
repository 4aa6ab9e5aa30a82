// The check decides on a failure's kind, never on its words: sessions whose texts say
// one thing while their kinds say another, and the kinds a check's result carries.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "check/FakeServersCheck.h"
#include "check/SessionMakers.h"
#include "fakes/PrintFailureKind.h"
#include "mail/Session.h"

namespace {

// A POP3 session whose failures of the operations named are told in the words and the
// kind a test gives them; everything else is the session's own.
class Relabelled final : public CMailboxSession {
public:
    struct Label {
        FailureKind kind;
        std::string text;
    };
    Relabelled(std::unique_ptr<CMailboxSession> inner, std::map<std::string, Label> labels)
        : m_inner(std::move(inner)), m_labels(std::move(labels))
    {
    }

    bool Connect(const std::string& host, unsigned short port) override
    {
        return Told("Connect", m_inner->Connect(host, port));
    }
    bool Login(const std::string& user, const std::string& pass) override
    {
        return Told("Login", m_inner->Login(user, pass));
    }
    int Count() const override { return m_inner->Count(); }
    bool ListUniqueIds(UidListing& listing) override { return Told("ListUniqueIds", m_inner->ListUniqueIds(listing)); }
    int GetSize(int n) override { return m_inner->GetSize(n); }
    bool Retrieve(int n, char* buffer, std::size_t room, std::size_t* length, const RoomGrower& grow) override
    {
        return Told("Retrieve", m_inner->Retrieve(n, buffer, room, length, grow));
    }
    bool Header(int n, std::string& header) override { return Told("Header", m_inner->Header(n, header)); }
    bool PasswordWentInPlain() const override { return m_inner->PasswordWentInPlain(); }
    void Close() override { m_inner->Close(); }
    bool IsConnected() const override { return m_inner->IsConnected(); }
    std::string GetError() const override { return m_told ? m_told->text : m_inner->GetError(); }
    FailureKind GetFailureKind() const override { return m_told ? m_told->kind : m_inner->GetFailureKind(); }

private:
    bool Told(const std::string& operation, bool ok)
    {
        const auto label = m_labels.find(operation);
        m_told = !ok && label != m_labels.end() ? &label->second : nullptr;
        return ok;
    }

    std::unique_ptr<CMailboxSession> m_inner;
    std::map<std::string, Label> m_labels;
    const Label* m_told = nullptr;
};

class CheckFailureKindsTest : public FakeServersCheck {
protected:
    // The check's sessions tell the failures of the operations named as given.
    void Relabel(std::map<std::string, Relabelled::Label> labels)
    {
        services.session = [labels](std::unique_ptr<platform::Connection> connection, const platform::TlsFactory& secure,
                                    const MailSettings& mailbox) -> std::unique_ptr<CMailboxSession> {
            return std::make_unique<Relabelled>(MakePopSession(std::move(connection), secure, mailbox), labels);
        };
    }
    CheckResult Check() { return CMailboxCheck(settings, state, journal, services).Run(nullptr); }
    std::string Journal()
    {
        journal->Close();
        return ReadFileBytes(journalPath);
    }
};

// A server that refuses to list unique ids is checked by its count; one whose listing
// failed is not checked this time. Which of the two, the kind says, whatever the words.
TEST_F(CheckFailureKindsTest, ARefusedListingFallsBackToTheCountByItsKind)
{
    const struct {
        const char* what;
        Relabelled::Label listing;
        CheckOutcome outcome;
        bool byCount;
        const char* journal;
    } cases[] = {
        {"a refusal in other words than -ERR", {FailureKind::Refused, "UIDL? Never heard of it"}, CheckOutcome::Changed,
         true, "POP-server pop.test refuses UIDL"},
        {"a lost connection whose words begin with -ERR", {FailureKind::ConnectionLost, "-ERR and then the line went"},
         CheckOutcome::NotTracked, false, "Unable to list the unique ids of the messages on POP-server pop.test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.m_bUidl = 1;
        pop.uidlRefused = true;
        pop.SetMessageCount(2);
        Relabel({{"ListUniqueIds", c.listing}});
        journal->Close();
        platform::FileError error;
        journal->Open(journalPath, platform::JournalMode::Fresh, error);

        const CheckResult result = Check();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.uidlRefused, c.byCount);
        EXPECT_EQ(result.failureKind, c.byCount ? FailureKind::None : c.listing.kind);
        EXPECT_EQ(result.failure, c.byCount ? "" : c.listing.text);
        const std::string journal = Journal();
        EXPECT_NE(journal.find(c.journal), std::string::npos) << journal;
        EXPECT_NE(journal.find(c.listing.text + "\r\n\r\n"), std::string::npos) << "the session's words as they are";
    }
}

// The result carries the session's kind as the session told it; the journal its words.
TEST_F(CheckFailureKindsTest, AFailureToConnectOrLogInCarriesTheSessionsKind)
{
    pop.reachable = false;
    CheckResult result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::NotConnected);
    EXPECT_EQ(result.failureKind, FailureKind::Connect);

    pop.reachable = true;
    settings.m_strPass = "wrong";
    result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::NotLoggedIn);
    EXPECT_EQ(result.failureKind, FailureKind::LoginRefused);

    // Refused words, another kind: the kind goes on, the words to the journal.
    Relabel({{"Login", {FailureKind::TimedOut, "-ERR [AUTH] Authentication failed."}}});
    result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::NotLoggedIn);
    EXPECT_EQ(result.failureKind, FailureKind::TimedOut);
    EXPECT_EQ(result.failure, "-ERR [AUTH] Authentication failed.");
    EXPECT_NE(Journal().find("Unable login to POP-server as user\r\n-ERR [AUTH] Authentication failed.\r\n"),
              std::string::npos);
}

TEST_F(CheckFailureKindsTest, SeenMessagesThatCannotBeKeptAreAStorageFailure)
{
    settings.m_bUidl = 1;
    pop.SetMessageCount(1);
    files.stateUnwritable = true;
    const CheckResult result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::NotTracked);
    EXPECT_EQ(result.failureKind, FailureKind::Storage);
    EXPECT_FALSE(result.failure.empty());
}

// Without a maker of sessions the check has nothing to talk through, and says so as a
// failed connection.
TEST_F(CheckFailureKindsTest, WithoutASessionMakerTheCheckFailsToConnect)
{
    services.session = nullptr;
    const CheckResult result = Check();
    EXPECT_EQ(result.outcome, CheckOutcome::NotConnected);
    EXPECT_EQ(result.failureKind, FailureKind::NoConnection);
    EXPECT_EQ(result.failure, NO_CONNECTION_TEXT);
    EXPECT_NE(Journal().find(std::string("Unable connect to POP-server pop.test on port 110\r\n") + NO_CONNECTION_TEXT),
              std::string::npos);
    EXPECT_EQ(pop.conversations, 0);
}

}  // namespace
