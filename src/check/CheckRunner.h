#pragma once
// Runs checks, and trials of a connection's settings, on threads of their own and hands
// what they report to the UI thread, so that no window waits on the network. A report
// reaches the UI thread only while the runner is running: once Stop has been called, what
// a check or a trial still reports is dropped.
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "check/ConnectionTrial.h"
#include "check/MailboxCheck.h"

class CCheckRunner {
public:
    // Runs a call on the UI thread, from any thread (the toolkit's PostToUiThread).
    using Post = std::function<void(std::function<void()>)>;

    // What a check reports, run on the UI thread.
    struct Reports {
        std::function<void(const CheckResult& soFar)> newMail;  // before the new-mail block and the pass
        std::function<void(const CheckResult&)> done;     // the check is over, its connections closed
    };

    // With onCallersThread a check runs inside Start, on the caller's thread (for tests
    // that follow a check step by step); its reports are posted all the same.
    explicit CCheckRunner(Post post, bool onCallersThread = false);
    ~CCheckRunner();
    CCheckRunner(const CCheckRunner&) = delete;
    CCheckRunner& operator=(const CCheckRunner&) = delete;

    void Start(std::shared_ptr<CMailboxCheck> check, Reports reports);
    // Runs check's trial of target (ConnectionTrial.h) the same way, cancelled by Stop;
    // done gets what it found on the UI thread. A trial is no check: Running does not
    // count it.
    void StartTrial(std::shared_ptr<CMailboxCheck> check, TrialTarget target,
                    std::function<void(const TrialResult&)> done);

    // Cancels the checks still running (their waits end at once) and waits at most
    // graceMs for them to end. A check still busy after that (a host name lookup cannot
    // be cut short) is left to end on its own: it holds everything it uses. No report
    // is delivered after Stop. True when every check has ended.
    bool Stop(int graceMs);

    // Checks started whose end has not been reported yet.
    int Running() const;

private:
    struct Shared;
    struct Task;
    struct Worker {
        std::thread thread;
        std::shared_ptr<bool> ended;  // set under Shared's mutex
    };
    void JoinEnded();
    // Runs body on a thread of its own (or here) as task, which Stop cancels while it runs;
    // false when the runner has stopped and nothing runs.
    bool Launch(std::shared_ptr<Task> task, std::function<void()> body);

    std::shared_ptr<Shared> m_shared;
    bool m_bOnCallersThread;
    std::list<Worker> m_workers;
};
