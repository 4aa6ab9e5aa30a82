#pragma once
// One check of one mailbox, with everything it needs handed in: the mailbox's settings
// (a copy the check owns), the count the last check saw, the journal, the makers of its
// connections and the maker of the session of the mailbox's protocol. It logs in, writes
// the journal blocks of what it finds and, when the count changed and forwarding is on,
// runs the forwarding pass over the new messages; what it found comes back as a
// CheckResult, a failure with its kind. It reaches the mailbox only through the session
// interface (mail/MailboxSession.h). Once a run and mailbox
// (see CheckRunMemory) the journal says when the password went to the server
// unencrypted. It touches no window: it runs on a thread of its own, and the main window
// applies the result.
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "check/CancelSet.h"
#include "check/ConnectionTrial.h"
#include "check/SessionMakers.h"
#include "check/SignInSettings.h"
#include "check/UidTracking.h"
#include "journal/Journal.h"
#include "mail/AccessToken.h"
#include "mail/FailureKind.h"
#include "mail/MailboxSession.h"
#include "mail/MessageHeader.h"
#include "mail/SmtpSession.h"
#include "platform/Connection.h"
#include "platform/Files.h"
#include "platform/MessageMemory.h"
#include "platform/ProgramRun.h"
#include "platform/Tls.h"
#include "settings/MailSettings.h"

class COAuthAccounts;

struct CheckServices {
    platform::ConnectionFactory connect;  // one unconnected stream for each session
    platform::TlsFactory secure;          // the encrypted stream the sessions wrap theirs in
    // The memory of a forwarding pass's messages, one block for the pass of at most the
    // bytes given (platform::CreateMessageMemory in the program); the C heap when empty.
    platform::MessageMemoryFactory messageMemory = nullptr;
    // Where the seen messages of each mailbox are kept (counting by unique ids); without
    // it a check that should count by ids fails, saying so.
    platform::Files* files = nullptr;
    // Reads the charsets of message headers, for the senders and subjects of new mail;
    // without it a notification names none.
    const platform::TextConverter* text = nullptr;
    // The session of the mailbox's protocol over each connection; a test may hand in
    // another.
    SessionMaker session = MakeMailboxSession;
    // For logins that sign in with OAuth2: the runs of token commands, and the program's
    // own sign-ins (shared by the run's checks). Without them such a login fails, saying so.
    platform::ProgramRunFactory runProgram = nullptr;
    std::shared_ptr<COAuthAccounts> signIns = nullptr;
};

enum class CheckOutcome {
    NotConnected,  // no connection or no positive greeting; nothing else changed
    NotLoggedIn,   // USER, PASS or STAT refused
    NotTracked,    // counting by ids, the messages could not be told apart (the listing
                   // failed, the seen messages could not be kept): nothing changed
    Empty,         // logged in, no message
    Unchanged,     // the count of the last check; by ids: no message arrived
    Changed,       // another count, not 0; by ids: messages arrived (the forwarding pass
                   // has run when it was on)
};

// Who wrote a new message and about what, for a notification: UTF-8, as the message's
// header has it decoded.
using MailSummary = HeaderSummary;

// The most new messages a notification names; the rest it counts.
constexpr int NOTIFY_LISTED = 5;

// What a check takes from the one before it.
struct MailboxState {
    int lastCount = 0;          // the count the last check that logged in saw
    bool uidlRefused = false;   // the server refused to list ids, and the journal has said so
};

// What a run of the program keeps from one check to the next: the journal says some
// things once a run and mailbox, not once a check. Shared by the checks of the run, on
// any thread.
class CheckRunMemory {
public:
    // True the first time in the run that the password of mailbox (CSeenStore's name of
    // it) went unencrypted; false ever after.
    bool FirstPlainPassword(const std::string& mailbox);
    // Held by a forwarding pass while it runs, so that the journal blocks of two passes
    // never come between each other.
    std::mutex& PassTurn() { return m_passTurn; }

private:
    std::mutex m_passTurn;
    std::mutex m_mutex;
    std::set<std::string> m_plainPassword;
};

struct CheckResult {
    CheckOutcome outcome = CheckOutcome::NotConnected;
    int count = 0;             // the mailbox's count once logged in
    int arrived = 0;           // the change of the count; by ids, the messages that arrived
    bool byIds = false;        // told by unique ids (arrived counts new messages)
    bool uidlRefused = false;  // counting by ids was asked for, and the server refused to list them
    // What kept the check from the mailbox (NotConnected, NotLoggedIn, NotTracked): the
    // session's text, and its kind (Storage where the seen messages could not be kept).
    std::string failure;
    FailureKind failureKind = FailureKind::None;
    bool forwardFailed = false;  // the forwarding pass could not send all it was to send
    // What kept the pass from the SMTP server, when that was what failed it (its login
    // refused, a sign-in to be made again, ...); None otherwise.
    FailureKind forwardFailureKind = FailureKind::None;
    // With "notify senders" on: of the newest NOTIFY_LISTED new messages, newest first,
    // those whose header could be read (from the forwarded text, else the session's Header).
    std::vector<MailSummary> summaries;
};

class CMailboxCheck {
public:
    // What a running check reports before it ends, from its own thread: new mail, with
    // the result as it stands (count, arrived, byIds).
    using NewMail = std::function<void(const CheckResult& soFar)>;

    // runMemory: the run's, shared by its checks; without one the check keeps its own.
    CMailboxCheck(MailSettings settings, MailboxState state, std::shared_ptr<CJournal> journal, CheckServices services,
                  std::shared_ptr<CheckRunMemory> runMemory = nullptr);

    // The check, start to end: connect, log in, and tell new mail, by the count or, with
    // "uidl" on, by the messages' unique ids (falling back to the count when the server
    // refuses to list them). On new mail newMail is told before the journal's new-mail
    // block and the forwarding pass. The session is closed, without a logout, when Run
    // returns.
    CheckResult Run(const NewMail& newMail);

    // The forwarding pass over messages lastCount + 1 to count, on the check's logged-in
    // mailbox session: one SMTP connection, a journal block for each message and branch.
    void ForwardNewMessages(CMailboxSession& pop, int count);

    // The pass over the messages next gives, one at a time (false when there is none
    // more); a copy already accepted (item.pagerSent, item.forwardSent) is not sent again.
    // forwarded, when given, is told each message with the copies now accepted and
    // whether every copy asked for is.
    using NextMessage = std::function<bool(ForwardItem& item)>;
    using MessageForwarded = std::function<void(const ForwardItem& item, bool whole)>;
    void ForwardMessages(CMailboxSession& session, const NextMessage& next, const MessageForwarded& forwarded);

    // "Проверить соединение" (ConnectionTrial.cpp): the mailbox's server, or the SMTP
    // server, reached, secured and signed in to as the check would, and nothing more; no
    // message is listed, retrieved or sent, nothing stored or written to the journal.
    TrialResult TryMailbox();
    TrialResult TrySmtp();

    // From any thread: ends the check's waits at once and fails every later one, so Run
    // returns soon; what it then writes to the journal is whole blocks all the same.
    void Cancel() { m_connections->CancelAll(); }

    // A further mailbox's check: each line it writes to the journal begins with name.
    void NameInJournal(const std::string& name) { m_strJournalPrefix = name.empty() ? "" : name + ": "; }

private:
    CJournalBlock Block() const { return CJournalBlock(*m_journal, m_strJournalPrefix); }
    std::unique_ptr<platform::Connection> NewConnection();
    // The forwarding pass's SMTP session over a new connection, secured and signed in as
    // the settings say.
    std::unique_ptr<CSmtpSession> NewSmtpSession();
    // The access tokens of a login that setting says signs in with OAuth2, through this
    // check's connections and runs (so Cancel ends them); nullptr for the password.
    std::shared_ptr<AccessTokenSource> Tokens(const SignInSetting& setting);
    // Counting by unique ids, after the login; nullopt when the server refuses to list
    // them and the check goes on by the count.
    std::optional<CheckResult> RunByIds(CMailboxSession& session, int count, const NewMail& newMail);
    // The mailbox's seen messages as stored; nullopt when there are none to go by.
    std::optional<CSeenStore> ReadSeen(const std::string& mailbox);
    // Keeps store; a failure is said in the journal, and why goes to why when given.
    bool WriteSeen(const std::string& mailbox, const CSeenStore& store, std::string* why = nullptr);
    // With "notify senders" on and a converter: which new messages (numbers, newest
    // first) a notification names. The forwarding pass keeps the header of each it
    // retrieves; Summaries reads the others' headers.
    void WantSummaries(std::vector<int> newestFirst);
    std::vector<MailSummary> Summaries(CMailboxSession& session);

    const MailSettings m_settings;
    const MailboxState m_state;
    std::shared_ptr<CJournal> m_journal;
    const CheckServices m_services;
    std::shared_ptr<CCancelSet> m_connections;
    bool m_bForwardFailed = false;  // the pass left something unsent
    FailureKind m_forwardFailureKind = FailureKind::None;
    std::shared_ptr<CheckRunMemory> m_runMemory;
    std::string m_strJournalPrefix;
    std::vector<int> m_summaryWanted;
    std::map<int, MailSummary> m_summaryRead;  // by number
};
