#pragma once
// Every mailbox the program watches, in one list, the first like the others: its
// settings, its check gate and busy flag, its last count, its new mail and its error. The
// monitor starts the checks (through CCheckRunner, each on a thread of its own), applies
// what they report on the UI thread, and gives the tray's state as a value (State). What
// changes is told to its listener, the tray presenter in the program; the sound and the
// new-mail program of new mail follow it, each mailbox's own where it has them.
//
// The first mailbox differs only in where its settings are kept (in the program's settings
// record, with the shared settings: section "Setting") and in speaking without a name (its
// journal lines, its error and its notification's title), as it always has.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "check/CheckRunner.h"
#include "check/MailboxCheck.h"
#include "journal/Journal.h"
#include "platform/Desktop.h"
#include "settings/ConnectionTester.h"
#include "settings/MailSettings.h"
#include "settings/SettingsStore.h"

// One mailbox, and what its checks found from one check to the next.
class Mailbox {
public:
    // A mailbox whose settings are kept elsewhere (the first's, in the settings record).
    Mailbox(unsigned id, MailboxSettings& kept) : id(id), m_settings(&kept) {}
    // A mailbox that keeps its settings itself (each further one's).
    explicit Mailbox(unsigned id) : id(id), m_settings(&m_own) {}
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    MailboxSettings& Settings() { return *m_settings; }
    const MailboxSettings& Settings() const { return *m_settings; }
    // How the tooltip names it: its name, else user@server.
    std::string Name() const;
    // How its journal lines, its error and its notification's title name it: not at all
    // for the mailbox kept in section "Setting", the others as Name().
    std::string Label() const;

    const unsigned id;  // its checks' reports find it by this; a mailbox gone takes its id along
    int busy = 0;        // a check of it is running: the check gate holds
    int lastCount = 0;   // the count the last check that logged in saw
    int newMail = 0;     // counting by ids: the messages that arrived since the user last looked
    int shown = 0;       // what its part of the tooltip counts; 0 while no mail waits
    bool uidlRefused = false;     // the server refused UIDL and the journal has said so
    bool passwordLocked = false;  // its stored password is protected and does not open now
    std::string error;  // its error state's line, empty while all is well

private:
    MailboxSettings m_own;
    MailboxSettings* m_settings;
};

// What the tray shows of one mailbox.
struct MailboxShown {
    unsigned id = 0;
    std::string name;   // Mailbox::Name()
    std::string label;  // Mailbox::Label()
    int mail = 0;       // Mailbox::shown
    std::string error;
    bool setUp = true;  // it names a server
};
// Every mailbox's, in the list's order.
using MonitorState = std::vector<MailboxShown>;

// What the monitor tells of its state as it changes, on the UI thread.
class MonitorListener {
public:
    virtual ~MonitorListener() = default;
    // The state is to show: also unchanged, as a check that found its mailbox empty
    // shows the idle state again.
    virtual void ShowState(const MonitorState& state) = 0;
    // The state is to show where it differs from what shows (the list changed).
    virtual void UpdateState(const MonitorState& state) = 0;
    // state[mailbox] has new mail, as result found it (told only with notifications on).
    virtual void TellNewMail(const MonitorState& state, std::size_t mailbox, const CheckResult& result) = 0;
    // state[mailbox] turned to an error (told only with notifications on).
    virtual void TellError(const MonitorState& state, std::size_t mailbox) = 0;
    // The error of the mailbox with this id is over.
    virtual void ErrorOver(unsigned id) = 0;
    // The user has seen the new mail (a left press), after the state showed without it.
    virtual void MailSeen() = 0;
    // No mailbox is set up yet (told once a run, only with notifications on).
    virtual void TellSetUp() = 0;
};

struct MonitorServices {
    CheckServices check;
    std::shared_ptr<CJournal> journal;
    platform::Desktop& desktop;  // the new-mail sound and program
    CSettingsStore& store;       // the mailboxes' sections, and their passwords when locked
    CCheckRunner::Post post;     // the UI thread, which the reports run on
    bool checkOnCallersThread = false;  // tests: a check runs inside RunCheck
};

class CMailboxMonitor final : public ConnectionTester {
public:
    // settings: the program's record, the shared settings and the first mailbox's own, as
    // the caller keeps it up to date.
    CMailboxMonitor(MailSettings& settings, MonitorServices services, MonitorListener& listener);

    std::size_t Count() const { return m_mailboxes.size(); }
    Mailbox& operator[](std::size_t mailbox) { return *m_mailboxes[mailbox]; }
    const Mailbox& operator[](std::size_t mailbox) const { return *m_mailboxes[mailbox]; }
    Mailbox& First() { return *m_mailboxes.front(); }
    const Mailbox& First() const { return *m_mailboxes.front(); }

    // The further mailboxes as the settings have them now, in their order. A mailbox that
    // stays in its section keeps what its checks found, and a check of it still running
    // reports to it; any other starts afresh. Every mailbox's password is tried again.
    // While no mailbox is set up, the listener is told so, the first time.
    void WatchMailboxes(std::vector<MailboxSettings> further);
    // The further mailboxes the settings sheet saved: stored in the profile (one added
    // gets its section there), then watched. A mailbox removed goes first, so that one
    // added in the section it left does not take over what it had.
    void SaveMailboxes(std::vector<MailboxSettings> further);

    // No check of it running, it is to be checked, its password opens, and its server,
    // user name and password are all non-empty.
    bool IsCheckGateOpen(std::size_t mailbox) const;
    // Its settings let a check log in: to be checked, server, user name and password set.
    bool CanCheck(std::size_t mailbox) const;
    // No mailbox names a server: the program has nothing to watch until one is set up.
    bool NeedsSetUp() const;
    // Starts a check of the mailbox; the caller has applied the gate.
    void RunCheck(std::size_t mailbox);
    // Every mailbox whose gate is open is checked.
    void RunAllChecks();
    // "Проверить почту": every mailbox to be checked that no check runs for, whatever its
    // other settings.
    void CheckNow();
    // A check of the mailbox as it would start now.
    CMailboxCheck NewCheck(std::size_t mailbox) const;

    // New mail is told by the messages' unique ids ("uidl" on, and the server has them).
    bool IsCountingByIds(std::size_t mailbox) const;
    // Mail waits in some mailbox: counting by ids, until the user has seen it; otherwise
    // while its last count is not 0.
    bool IsMailWaiting() const;
    // The user has seen the new mail: the mailboxes counting by ids show none again (one
    // counting by count shows its count). Nothing when none counts by ids.
    void AcknowledgeNewMail();
    // Tries the passwords that did not open again (a keyring unlocked meanwhile): each
    // that opens now lets its mailbox be checked, and its error goes.
    void RetryLockedPasswords();

    MonitorState State() const;

    // What a check reports, on the UI thread: the count changed (before its journal block
    // and forwarding pass), and the check is over. A report for a mailbox gone is dropped.
    void OnNewMail(unsigned id, const CheckResult& soFar);
    void OnCheckDone(unsigned id, const CheckResult& result);

    // "Проверить соединение" of the settings: the trial runs beside the checks, with the
    // checks' connections and sessions, and is cancelled with them.
    void TryConnection(const MailSettings& settings, TrialTarget target,
                       std::function<void(const TrialReport&)> done) override;

    // Checks started and not yet over.
    int RunningChecks() const { return m_checks.Running(); }
    // Cancels the running checks and waits at most graceMs for them; nothing of them
    // reaches the monitor afterwards. True when every check has ended.
    bool Stop(int graceMs) { return m_checks.Stop(graceMs); }

private:
    Mailbox* Find(unsigned id, std::size_t& index);
    void SetError(std::size_t mailbox, const std::string& line);
    void CheckPassword(std::size_t mailbox);

    MailSettings& m_settings;
    MonitorServices m_services;
    MonitorListener& m_listener;
    // What the run's checks keep from one to the next.
    std::shared_ptr<CheckRunMemory> m_checkRun = std::make_shared<CheckRunMemory>();
    std::vector<std::unique_ptr<Mailbox>> m_mailboxes;  // the first never goes
    unsigned m_nLastId = 0;
    bool m_bToldSetUp = false;  // once a run
    CCheckRunner m_checks;
};
