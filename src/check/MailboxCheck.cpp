// One check of a mailbox: log in, read the message count, and on a change the new-mail
// block and the forwarding pass.
#include "check/MailboxCheck.h"

#include <algorithm>

#include "base/Format.h"
#include "check/SeenStore.h"
#include "check/TokenCommand.h"
#include "mail/Session.h"
#include "oauth/Account.h"
#include "text/Texts.h"

// m_runMemory is never null after this: without a shared one the check gets its own, and the code
// below uses it without a test.
CMailboxCheck::CMailboxCheck(MailSettings settings, MailboxState state, std::shared_ptr<CJournal> journal,
                             CheckServices services, std::shared_ptr<CheckRunMemory> runMemory)
    : m_settings(std::move(settings)),
      m_state(state),
      m_journal(std::move(journal)),
      m_services(std::move(services)),
      m_connections(std::make_shared<CCancelSet>()),
      m_runMemory(runMemory ? std::move(runMemory) : std::make_shared<CheckRunMemory>())
{
}

bool CheckRunMemory::FirstPlainPassword(const std::string& mailbox)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // insert reports whether the name was new, so the answer is true once for each mailbox. The
    // lock is there because checks on several threads may share this memory.
    return m_plainPassword.insert(mailbox).second;
}

std::unique_ptr<platform::Connection> CMailboxCheck::NewConnection()
{
    // The POP3 and the SMTP connection both come from here, so that cancelling the set reaches
    // either one. Without a connect service the session gets a null connection.
    return m_connections->Watch(m_services.connect ? m_services.connect() : nullptr);
}

namespace {

// Tokens that cannot be had: each ask fails with why.
class NoTokens final : public AccessTokenSource {
public:
    explicit NoTokens(std::string why) : m_why(std::move(why)) {}
    AccessToken Fetch(Need /*need*/) override { return AccessToken{{}, FailureKind::NoToken, m_why}; }

private:
    std::string m_why;
};

}  // namespace

std::shared_ptr<AccessTokenSource> CMailboxCheck::Tokens(const SignInSetting& setting)
{
    if (setting.way == SIGN_IN_TOKEN_COMMAND) {
        if (!m_services.runProgram)
            return std::make_shared<NoTokens>("The token command cannot be run here");
        return std::make_shared<CTokenCommand>(setting.command, m_connections->Watch(m_services.runProgram()));
    }
    if (!SignsInWithProvider(setting.way))
        return nullptr;
    if (!m_services.signIns)
        return std::make_shared<NoTokens>("The program's own sign-in is not at hand here");
    const std::shared_ptr<CCancelSet> connections = m_connections;
    const platform::ConnectionFactory connect = m_services.connect;
    CHttpClient http([connections, connect] { return connections->Watch(connect ? connect() : nullptr); },
                     m_services.secure);
    return std::make_shared<CProviderTokens>(m_services.signIns->Account(setting.user, setting.provider),
                                             setting.provider, std::move(http));
}

CheckResult CMailboxCheck::Run(const NewMail& newMail)
{
    const MailSettings& s = m_settings;
    CheckResult result;
    const std::unique_ptr<CMailboxSession> made =
        m_services.session ? m_services.session(NewConnection(), m_services.secure, s) : nullptr;
    // A login with OAuth2 gets its tokens; a session that signs in by password alone
    // gets no password in their place.
    const std::shared_ptr<AccessTokenSource> tokens = Tokens(MailboxSignIn(s));
    const bool signInTaken = !tokens || !made || made->UseAccessTokens(tokens);
    if (!made || !made->Connect(s.m_strServer, static_cast<unsigned short>(s.m_nPortPOP))) {
        result.failure = made ? made->GetError() : NO_CONNECTION_TEXT;
        result.failureKind = made ? made->GetFailureKind() : FailureKind::NoConnection;
        CJournalBlock block = Block();
        block.Line(StrFormat(Text(TXT_JOURNAL_POP_CONNECT).c_str(), s.m_strServer.c_str(), static_cast<int>(s.m_nPortPOP)),
                   true);
        block.Line(result.failure, false);
        block.Line("", false);
        return result;
    }
    CMailboxSession& session = *made;

    const bool loggedIn = signInTaken && session.Login(s.m_strUser, s.m_strPass);
    // Nothing is refused (a server that speaks only plain POP3 keeps working), but the
    // journal says it, once a run for each mailbox.
    if (session.PasswordWentInPlain() &&
        m_runMemory->FirstPlainPassword(CSeenStore::MailboxName(s.m_strServer, s.m_nPortPOP, s.m_strUser, session.Folder()))) {
        CJournalBlock block = Block();
        block.Line(StrFormat(Text(TXT_JOURNAL_PLAIN_PASSWORD).c_str(), s.m_strUser.c_str(), s.m_strServer.c_str()), true);
        block.Line(Text(TXT_JOURNAL_PLAIN_PASSWORD_HINT), false);
        block.Line("", false);
    }
    if (!loggedIn) {
        session.Close();
        result.outcome = CheckOutcome::NotLoggedIn;
        result.failure = signInTaken ? session.GetError() : "The mailbox's protocol signs in by password alone here";
        result.failureKind = signInTaken ? session.GetFailureKind() : FailureKind::BadSetting;
        CJournalBlock block = Block();
        block.Line(StrFormat(Text(TXT_JOURNAL_POP_LOGIN).c_str(), s.m_strUser.c_str()), true);
        block.Line(result.failure, false);
        block.Line("", false);
        return result;
    }

    const int count = session.Count();
    if (s.m_bUidl != 0) {
        if (std::optional<CheckResult> byIds = RunByIds(session, count, newMail))
            return *byIds;
        result.uidlRefused = true;
    }
    result.count = count;
    if (count == 0) {
        result.outcome = CheckOutcome::Empty;
        return result;
    }
    if (count == m_state.lastCount) {
        result.outcome = CheckOutcome::Unchanged;
        return result;
    }

    result.outcome = CheckOutcome::Changed;
    result.arrived = count - m_state.lastCount;
    if (newMail)
        newMail(result);
    // The line carries the change since the last check. After a fall (messages removed
    // elsewhere) it is negative, and the line says so as it is: any positive number would
    // claim mail that may not exist.
    {
        CJournalBlock block = Block();
        block.Line(StrFormat(CountedText(TXT_NEW_MAIL, result.arrived).c_str(), result.arrived), true);
        block.Line("", false);
    }
    std::vector<int> newest;
    for (int n = count; n > m_state.lastCount && newest.size() < static_cast<std::size_t>(NOTIFY_LISTED); --n)
        newest.push_back(n);
    WantSummaries(std::move(newest));
    // Runs over messages lastCount + 1 to count: none after a fall.
    if (s.m_bForward || s.m_bPager)
        ForwardNewMessages(session, count);
    result.forwardFailed = m_bForwardFailed;
    result.forwardFailureKind = m_forwardFailureKind;
    result.summaries = Summaries(session);
    return result;
}

void CMailboxCheck::WantSummaries(std::vector<int> newestFirst)
{
    // Otherwise the list stays empty, and Summaries never gets to use a null text service.
    if (m_settings.m_bNotifySenders != 0 && m_services.text != nullptr)
        m_summaryWanted = std::move(newestFirst);
}

std::vector<MailSummary> CMailboxCheck::Summaries(CMailboxSession& session)
{
    std::vector<MailSummary> summaries;
    for (const int n : m_summaryWanted) {
        if (const auto read = m_summaryRead.find(n); read != m_summaryRead.end()) {
            summaries.push_back(read->second);
            continue;
        }
        if (!session.IsConnected())
            continue;
        std::string header;
        if (!session.Header(n, header)) {
            CJournalBlock block = Block();
            block.Line(StrFormat(Text(TXT_JOURNAL_TOP_FAILED).c_str(), n), true);
            block.Line(session.GetError(), false);
            block.Line("", false);
            continue;
        }
        summaries.push_back(ReadHeaderSummary(header, *m_services.text));
    }
    return summaries;
}

// No value means that the mailbox starts afresh, whether its file is missing or could not be used;
// only the second case is written to the journal. Needs m_services.files, which RunByIds tests
// first.
std::optional<CSeenStore> CMailboxCheck::ReadSeen(const std::string& mailbox)
{
    const platform::StateFile file = m_services.files->ReadStateFile(CSeenStore::FileName(mailbox), CSeenStore::MAX_FILE_SIZE);
    std::string problem;
    switch (file.status) {
    case platform::StateFile::Status::Missing:
        return std::nullopt;  // the first check of this mailbox
    case platform::StateFile::Status::Read: {
        CSeenStore store;
        if (store.FromText(file.bytes, mailbox, problem))
            return store;
        problem = CSeenStore::FileName(mailbox) + ": " + problem;
        break;
    }
    case platform::StateFile::Status::NotOwn:
    case platform::StateFile::Status::Unreadable:
        problem = file.failure;
        break;
    }
    // What it held is not to be trusted for what was forwarded: the messages there now
    // count as seen, so that none is forwarded twice on its word.
    CJournalBlock block = Block();
    block.Line(StrFormat(Text(TXT_JOURNAL_SEEN_UNREADABLE).c_str(), problem.c_str()), true);
    block.Line(Text(TXT_JOURNAL_SEEN_TAKEN), false);
    block.Line("", false);
    return std::nullopt;
}

bool CMailboxCheck::WriteSeen(const std::string& mailbox, const CSeenStore& store, std::string* why)
{
    std::string failure;
    if (m_services.files->ReplaceStateFile(CSeenStore::FileName(mailbox), store.ToText(mailbox), failure))
        return true;
    if (why != nullptr)
        *why = failure;
    CJournalBlock block = Block();
    block.Line(StrFormat(Text(TXT_JOURNAL_SEEN_UNWRITABLE).c_str(), failure.c_str()), true);
    block.Line(Text(TXT_JOURNAL_SEEN_WAITING), false);
    block.Line("", false);
    return false;
}

std::optional<CheckResult> CMailboxCheck::RunByIds(CMailboxSession& session, int count, const NewMail& newMail)
{
    const MailSettings& s = m_settings;
    CheckResult result;
    result.count = count;
    result.byIds = true;
    result.outcome = CheckOutcome::NotTracked;

    UidListing listing;
    if (!session.ListUniqueIds(listing)) {
        // A server without unique ids is checked by the count; one whose listing failed
        // is not checked at all this time.
        const bool refused = session.GetFailureKind() == FailureKind::Refused;
        if (refused && m_state.uidlRefused)
            return std::nullopt;  // said once already
        CJournalBlock block = Block();
        block.Line(StrFormat(Text(refused ? TXT_JOURNAL_UIDL_REFUSED : TXT_JOURNAL_UIDL_FAILED).c_str(),
                             s.m_strServer.c_str()),
                   true);
        block.Line(session.GetError(), false);
        block.Line("", false);
        if (refused)
            return std::nullopt;
        result.failure = session.GetError();
        result.failureKind = session.GetFailureKind();
        return result;
    }
    if (!listing.problems.empty()) {
        CJournalBlock block = Block();
        block.Line(StrFormat(Text(TXT_JOURNAL_UIDL_FAULTY).c_str(), s.m_strServer.c_str()), true);
        for (const std::string& problem : listing.problems)
            block.Line(problem, false);
        block.Line("", false);
    }
    if (m_services.files == nullptr) {
        CJournalBlock block = Block();
        block.Line(Text(TXT_JOURNAL_SEEN_NO_PLACE), true);
        block.Line("", false);
        result.failure = Text(TXT_JOURNAL_SEEN_NO_PLACE);
        result.failureKind = FailureKind::Storage;
        return result;
    }

    const std::string mailbox = CSeenStore::MailboxName(s.m_strServer, s.m_nPortPOP, s.m_strUser, session.Folder());
    const std::optional<CSeenStore> seen = ReadSeen(mailbox);
    const bool forwarding = s.m_bForward || s.m_bPager;
    TrackedCheck tracked = TrackByUids(seen ? &*seen : nullptr, listing, forwarding);
    if (tracked.kind == TrackedCheck::Kind::TooManyNew) {
        CJournalBlock block = Block();
        block.Line(StrFormat(CountedText(TXT_JOURNAL_TOO_MANY_NEW, tracked.newIds).c_str(), tracked.newIds,
                             UIDL_NEW_AT_ONCE_LIMIT),
                   true);
        block.Line(Text(TXT_JOURNAL_NEW_IDS), false);
        block.Line("", false);
    }
    // What the check found is kept before it is announced or forwarded: a check that
    // cannot keep it would find the same messages new again next time.
    CSeenStore store = std::move(tracked.next);
    const bool changed = !seen || seen->messages != store.messages;
    if (changed && !WriteSeen(mailbox, store, &result.failure)) {
        result.failureKind = FailureKind::Storage;
        return result;
    }

    result.arrived = static_cast<int>(tracked.arrived.size());
    result.outcome = count == 0 ? CheckOutcome::Empty
                     : result.arrived > 0 ? CheckOutcome::Changed
                                          : CheckOutcome::Unchanged;
    if (result.arrived > 0) {
        if (newMail)
            newMail(result);
        CJournalBlock block = Block();
        block.Line(StrFormat(CountedText(TXT_NEW_MAIL, result.arrived).c_str(), result.arrived), true);
        block.Line("", false);
    }
    WantSummaries(std::vector<int>(tracked.arrived.rbegin(),
                                   tracked.arrived.rbegin() +
                                       std::min<std::ptrdiff_t>(NOTIFY_LISTED, tracked.arrived.size())));
    if (!forwarding || tracked.due.empty()) {
        result.summaries = Summaries(session);
        return result;
    }

    // Due messages go out oldest first; each is marked, and the mark kept, as soon as every
    // copy it needs is accepted, so that a pass cut short anywhere sends again at most the
    // message it was sending.
    std::size_t next = 0;
    bool keeping = true;
    ForwardMessages(
        session,
        [&](ForwardItem& item) {
            if (!keeping || next == tracked.due.size())
                return false;
            item = tracked.due[next++];
            return true;
        },
        [&](const ForwardItem& item, bool whole) {
            SeenMessage& message = store.messages[item.id];
            const SeenMessage before = message;
            message.pagerSent = item.pagerSent;
            message.forwardSent = item.forwardSent;
            message.due = !whole;
            if (!(message == before))
                keeping = WriteSeen(mailbox, store);
        });
    result.forwardFailed = m_bForwardFailed || !keeping;
    result.forwardFailureKind = m_forwardFailureKind;
    result.summaries = Summaries(session);
    return result;
}
