/*
 * Runs checks on worker threads or in place and passes their reports on through Post. Start enters
 * a check in Shared and builds a body that runs it; Deliver posts its reports while the runner is
 * open. Shared belongs jointly to the runner, the bodies and the posted calls, so it outlives a
 * runner that is destroyed early. A body sets its ended flag last, which tells Stop and JoinEnded
 * whose thread can be joined without a real wait.
 */
#include "check/CheckRunner.h"

#include <chrono>
#include <utility>
#include <vector>

struct CCheckRunner::Shared {
    explicit Shared(Post post) : post(std::move(post)) {}

    // Hands call to the UI thread, where it runs unless the runner has stopped by then.
    void Deliver(std::function<void()> call, const std::shared_ptr<Shared>& self)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex);
        if (!open)
            return;
        // The flag is tested again when the call runs, since Stop may come while it is still
        // queued.
        post([self, call = std::move(call)]() {
            {
                const std::lock_guard<std::recursive_mutex> lock(self->mutex);
                if (!self->open)
                    return;
            }
            call();
        });
    }

    Post post;
    // Held while a call is posted, so that no post reaches the toolkit after Stop; a
    // toolkit that runs a posted call at once takes it again on the same thread.
    mutable std::recursive_mutex mutex;
    // The _any form, because std::condition_variable works only with a std::mutex, not a recursive
    // one.
    std::condition_variable_any ended;
    bool open = true;
    // Falls when the done report runs, not when the thread ends; a report dropped after Stop
    // leaves it as it is.
    int running = 0;                                     // checks whose end is not reported yet
    std::vector<std::shared_ptr<CMailboxCheck>> checks;  // the checks still running
};

CCheckRunner::CCheckRunner(Post post, bool onCallersThread)
    : m_shared(std::make_shared<Shared>(std::move(post))), m_bOnCallersThread(onCallersThread)
{
}

CCheckRunner::~CCheckRunner() { Stop(0); }

void CCheckRunner::Start(std::shared_ptr<CMailboxCheck> check, Reports reports)
{
    JoinEnded();
    auto ended = std::make_shared<bool>(false);
    {
        const std::lock_guard<std::recursive_mutex> lock(m_shared->mutex);
        if (!m_shared->open)
            return;
        ++m_shared->running;
        m_shared->checks.push_back(check);
    }
    // Captures m_shared and not this: a detached thread may outlive the runner.
    auto body = [shared = m_shared, check, reports = std::move(reports), ended]() {
        const CheckResult result = check->Run([&shared, &reports](const CheckResult& soFar) {
            // Copies reports and soFar, because the posted call may run after the check has moved
            // on.
            shared->Deliver([reports, soFar]() { reports.newMail(soFar); }, shared);
        });
        shared->Deliver(
            [shared, reports, result]() {
                {
                    const std::lock_guard<std::recursive_mutex> lock(shared->mutex);
                    // Lowered before done is called, so that done already sees Running without
                    // this check.
                    --shared->running;
                }
                reports.done(result);
            },
            shared);
        // Held to the end of the body, so that the flag and the notification cannot slip between
        // Stop's test and its wait.
        const std::lock_guard<std::recursive_mutex> lock(shared->mutex);
        auto& checks = shared->checks;
        for (auto it = checks.begin(); it != checks.end(); ++it)
            if (*it == check) {
                checks.erase(it);
                break;
            }
        *ended = true;
        shared->ended.notify_all();
    };
    if (m_bOnCallersThread) {
        body();
        return;
    }
    // No mutex guards m_workers itself, so Start and Stop belong on one thread.
    m_workers.push_back(Worker{std::thread(std::move(body)), ended});
}

void CCheckRunner::JoinEnded()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        bool done;
        {
            const std::lock_guard<std::recursive_mutex> lock(m_shared->mutex);
            done = *it->ended;
        }
        if (done) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

bool CCheckRunner::Stop(int graceMs)
{
    std::vector<std::shared_ptr<CMailboxCheck>> running;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_shared->mutex);
        m_shared->open = false;
        // A copy, so that Cancel runs without the mutex and each check stays alive meanwhile.
        running = m_shared->checks;
    }
    for (const auto& check : running)
        check->Cancel();

    bool allEnded = true;
    {
        std::unique_lock<std::recursive_mutex> lock(m_shared->mutex);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
        allEnded = m_shared->ended.wait_until(lock, limit, [this]() {
            for (const Worker& worker : m_workers)
                if (!*worker.ended)
                    return false;
            return true;
        });
    }
    JoinEnded();
    // Destroying a std::thread that is still joinable would end the program.
    for (Worker& worker : m_workers)
        worker.thread.detach();
    m_workers.clear();
    return allEnded;
}

int CCheckRunner::Running() const
{
    const std::lock_guard<std::recursive_mutex> lock(m_shared->mutex);
    return m_shared->running;
}
