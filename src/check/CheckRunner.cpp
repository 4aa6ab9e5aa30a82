#include "check/CheckRunner.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

// A check or a trial that runs: how Stop cancels it.
struct CCheckRunner::Task {
    std::function<void()> cancel;
};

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
    std::condition_variable_any ended;
    bool open = true;
    int running = 0;                           // checks whose end is not reported yet
    std::vector<std::shared_ptr<Task>> tasks;  // the checks and trials still running
};

CCheckRunner::CCheckRunner(Post post, bool onCallersThread)
    : m_shared(std::make_shared<Shared>(std::move(post))), m_bOnCallersThread(onCallersThread)
{
}

CCheckRunner::~CCheckRunner() { Stop(0); }

bool CCheckRunner::Launch(std::shared_ptr<Task> task, std::function<void()> body)
{
    JoinEnded();
    auto ended = std::make_shared<bool>(false);
    {
        const std::lock_guard<std::recursive_mutex> lock(m_shared->mutex);
        if (!m_shared->open)
            return false;
        m_shared->tasks.push_back(task);
    }
    auto run = [shared = m_shared, task, body = std::move(body), ended]() {
        body();
        const std::lock_guard<std::recursive_mutex> lock(shared->mutex);
        auto& tasks = shared->tasks;
        tasks.erase(std::remove(tasks.begin(), tasks.end(), task), tasks.end());
        *ended = true;
        shared->ended.notify_all();
    };
    if (m_bOnCallersThread)
        run();
    else
        m_workers.push_back(Worker{std::thread(std::move(run)), ended});
    return true;
}

void CCheckRunner::Start(std::shared_ptr<CMailboxCheck> check, Reports reports)
{
    {
        const std::lock_guard<std::recursive_mutex> lock(m_shared->mutex);
        if (!m_shared->open)
            return;
        ++m_shared->running;
    }
    auto body = [shared = m_shared, check, reports = std::move(reports)]() {
        const CheckResult result = check->Run([&shared, &reports](const CheckResult& soFar) {
            shared->Deliver([reports, soFar]() { reports.newMail(soFar); }, shared);
        });
        shared->Deliver(
            [shared, reports, result]() {
                {
                    const std::lock_guard<std::recursive_mutex> lock(shared->mutex);
                    --shared->running;
                }
                reports.done(result);
            },
            shared);
    };
    if (!Launch(std::make_shared<Task>(Task{[check]() { check->Cancel(); }}), std::move(body))) {
        const std::lock_guard<std::recursive_mutex> lock(m_shared->mutex);
        --m_shared->running;
    }
}

void CCheckRunner::StartTrial(std::shared_ptr<CMailboxCheck> check, TrialTarget target,
                              std::function<void(const TrialResult&)> done)
{
    auto body = [shared = m_shared, check, target, done = std::move(done)]() {
        const TrialResult result = target == TrialTarget::Mailbox ? check->TryMailbox() : check->TrySmtp();
        shared->Deliver([done, result]() { done(result); }, shared);
    };
    Launch(std::make_shared<Task>(Task{[check]() { check->Cancel(); }}), std::move(body));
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
    std::vector<std::shared_ptr<Task>> running;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_shared->mutex);
        m_shared->open = false;
        running = m_shared->tasks;
    }
    for (const auto& task : running)
        task->cancel();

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
