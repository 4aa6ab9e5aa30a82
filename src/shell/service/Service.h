#pragma once
// Quillbox as a service without a desktop: the mailbox monitor under an event loop, with
// no window and no tray. It reads the same profile as the tray program, checks every
// mailbox at once and then at its interval, and forwards as that program does (the same
// checks, seen store and journal file). What the tray would show goes to its log, one
// line at a time (standard error, which the system's journal keeps): each journal block,
// and each mailbox's error as it comes and goes. Reading the profile again (SIGHUP) is a
// Save in the settings sheet: every mailbox keeps what its checks found.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/MailboxMonitor.h"
#include "check/MailboxCheck.h"
#include "journal/Journal.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/SecretStore.h"
#include "settings/MailSettings.h"
#include "settings/SettingsStore.h"
#include "shell/service/ServiceLoop.h"

namespace shell_service {

// The shortest interval the service checks a mailbox at: the profile's interval is taken
// as it is above it, but 0 would check one check after another without a pause.
constexpr unsigned SERVICE_MIN_INTERVAL_MS = 1000;

struct ServiceServices {
    platform::Clock& clock;
    platform::Files& files;  // the journal and the seen store
    platform::Profile& profile;
    platform::SecretProtector& secrets;
    platform::Desktop& desktop;  // the new-mail program
    CheckServices check;
    ServiceLoop& loop;
    // Writes one line to the log; from any thread.
    std::function<void(const std::string& line)> log;
    std::string profilePath;  // named when the profile holds no mailbox
    bool checkOnCallersThread = false;  // tests: a check runs inside its start
};

class CService final : private MonitorListener {
public:
    explicit CService(ServiceServices services);
    ~CService() override;
    CService(const CService&) = delete;
    CService& operator=(const CService&) = delete;

    // Reads the profile, opens the journal as the tray program does at start-up, and
    // checks every mailbox at once and then at its interval: EXIT_DONE. EXIT_NO_MAILBOX,
    // saying so, when the profile has no mailbox to check; nothing is started then.
    int Start();
    // Reads the profile again, as a Save in the settings sheet takes it: the journal
    // reopened when its settings changed, each mailbox that stays keeping its state, the
    // timers started afresh.
    void Reload();
    // Cancels the running checks and waits for them within the grace of an exit, then
    // closes and deletes the journal as an exit does. False when a check had not ended
    // (a name lookup that does not return): the process is to end without it.
    bool Stop();
    // A tick of the timer of the mailbox at that place in the list.
    void OnTimer(unsigned id);

    CMailboxMonitor& Monitor() { return m_monitor; }
    const MailSettings& Settings() const { return m_settings; }

private:
    // MonitorListener: the service logs a mailbox's error as it comes and goes; the
    // notifications and the user's looking at new mail are the desktop's.
    void ShowState(const MonitorState& state) override { LogErrors(state); }
    void UpdateState(const MonitorState& state) override { LogErrors(state); }
    void TellNewMail(const MonitorState&, std::size_t, const CheckResult&) override {}
    void TellError(const MonitorState&, std::size_t) override {}
    void ErrorOver(unsigned) override {}
    void MailSeen() override {}
    void TellSetUp() override {}

    void LogErrors(const MonitorState& state);
    void ReportJournalFailure(const CJournal::OpenFailure& failure);
    // The mailboxes to check: to be checked, with a server.
    int MailboxesToCheck() const;
    void SetCheckTimers();
    void KeepFirstName();

    ServiceServices m_services;
    MailSettings m_settings;
    CSettingsStore m_store;
    std::shared_ptr<CJournal> m_journal;
    CMailboxMonitor m_monitor;
    std::size_t m_nTimedMailboxes = 0;
    std::map<unsigned, std::string> m_errors;  // each mailbox's error as last logged, by id
    // How the journal lines of the first mailbox, which carry no name, are named in the
    // log: read on the checks' threads.
    std::mutex m_nameMutex;
    std::string m_firstName;
};

}  // namespace shell_service
