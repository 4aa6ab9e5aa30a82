#pragma once
// The connections a check has open, so that another thread can end their waits: a
// check that is still waiting on a silent server when the program exits is cancelled,
// and returns at once instead of after its time-out.
#include <memory>
#include <mutex>
#include <set>

#include "platform/Connection.h"
#include "platform/ProgramRun.h"

class CCancelSet : public std::enable_shared_from_this<CCancelSet> {
public:
    // connection, watched for as long as it lives; once the set is cancelled, new
    // connections are aborted before their first call.
    std::unique_ptr<platform::Connection> Watch(std::unique_ptr<platform::Connection> connection);
    // The same for a program run (a token command).
    std::unique_ptr<platform::ProgramRun> Watch(std::unique_ptr<platform::ProgramRun> run);
    // Aborts every watched connection, now and later.
    void CancelAll();
    bool Cancelled() const;

private:
    friend class CWatchedConnection;
    friend class CWatchedRun;
    void Forget(platform::Connection* connection);
    void Forget(platform::ProgramRun* run);

    mutable std::mutex m_mutex;
    std::set<platform::Connection*> m_open;
    std::set<platform::ProgramRun*> m_runs;
    bool m_bCancelled = false;
};
