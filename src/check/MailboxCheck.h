#pragma once
// One check of one mailbox, with everything it needs handed in: the mailbox's settings
// (a copy the check owns), the count the last check saw, the journal, and the makers of
// its connections. It logs in (USER, PASS, STAT), writes the journal blocks of what it
// finds and, when the count changed and forwarding is on, runs the forwarding pass over
// the new messages; what it found comes back as a CheckResult. It touches no window:
// it runs on a thread of its own, and the main window applies the result.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "check/CancelSet.h"
#include "journal/Journal.h"
#include "platform/Connection.h"
#include "platform/Tls.h"
#include "settings/MailSettings.h"

class CPopSession;

struct CheckServices {
    platform::ConnectionFactory connect;  // one unconnected stream for each session
    platform::TlsFactory secure;          // the encrypted stream the sessions wrap theirs in
    // The memory of one message of the forwarding pass, made, grown and kept as
    // std::realloc does it (released with std::free); std::realloc when empty. Tests put
    // one here that fails.
    std::function<void*(void*, std::size_t)> resizeMessage = nullptr;
};

enum class CheckOutcome {
    NotConnected,  // no connection or no positive greeting; nothing else changed
    NotLoggedIn,   // USER, PASS or STAT refused
    Empty,         // logged in, no message
    Unchanged,     // the count of the last check
    Changed,       // another count, not 0 (the forwarding pass has run when it was on)
};

struct CheckResult {
    CheckOutcome outcome = CheckOutcome::NotConnected;
    int count = 0;        // the mailbox's count once logged in
    std::string failure;  // the session's text when it could not connect or log in
};

class CMailboxCheck {
public:
    // What a running check reports before it ends, from its own thread.
    using CountChanged = std::function<void(int count)>;

    CMailboxCheck(MailSettings settings, int lastCount, std::shared_ptr<CJournal> journal, CheckServices services);

    // The check, start to end: connect, log in, compare the count with the last one. On
    // a change countChanged is told the new count before the journal's new-mail block and
    // the forwarding pass. The POP3 connection is closed, without QUIT, when Run returns.
    CheckResult Run(const CountChanged& countChanged);

    // The forwarding pass over messages lastCount + 1 to count, on the check's logged-in
    // POP3 session: one SMTP connection, a journal block for each message and branch.
    void ForwardNewMessages(CPopSession& pop, int count);

    // From any thread: ends the check's waits at once and fails every later one, so Run
    // returns soon; what it then writes to the journal is whole blocks all the same.
    void Cancel() { m_connections->CancelAll(); }

private:
    std::unique_ptr<platform::Connection> NewConnection();

    const MailSettings m_settings;
    const int m_nLastCount;
    std::shared_ptr<CJournal> m_journal;
    const CheckServices m_services;
    std::shared_ptr<CCancelSet> m_connections;
};
