#include "check/CancelSet.h"

// A connection that tells its set when it goes, and passes everything else on.
class CWatchedConnection final : public platform::Connection {
public:
    CWatchedConnection(std::unique_ptr<platform::Connection> inner, std::shared_ptr<CCancelSet> set)
        : m_inner(std::move(inner)), m_set(std::move(set))
    {
    }
    // Runs before m_inner is destroyed, and Forget waits for a CancelAll in progress, so no Abort
    // reaches a freed connection.
    ~CWatchedConnection() override { m_set->Forget(m_inner.get()); }

    platform::ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        return m_inner->Connect(host, port, timeoutMs);
    }
    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        return m_inner->SendAll(data, length, timeoutMs);
    }
    long Send(const char* data, std::size_t length, int timeoutMs) override
    {
        return m_inner->Send(data, length, timeoutMs);
    }
    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        return m_inner->Receive(buffer, room, timeoutMs);
    }
    void Close() override { m_inner->Close(); }
    bool IsOpen() const override { return m_inner->IsOpen(); }
    int LastError() const override { return m_inner->LastError(); }
    platform::FailureCause LastFailureCause() const override { return m_inner->LastFailureCause(); }
    std::string PeerAddress() const override { return m_inner->PeerAddress(); }
    std::string FailureText() const override { return m_inner->FailureText(); }
    void Abort() override { m_inner->Abort(); }

private:
    std::unique_ptr<platform::Connection> m_inner;
    std::shared_ptr<CCancelSet> m_set;
};

// A program run that tells its set when it goes.
class CWatchedRun final : public platform::ProgramRun {
public:
    CWatchedRun(std::unique_ptr<platform::ProgramRun> inner, std::shared_ptr<CCancelSet> set)
        : m_inner(std::move(inner)), m_set(std::move(set))
    {
    }
    ~CWatchedRun() override { m_set->Forget(m_inner.get()); }
    platform::ProgramOutput Run(const std::vector<std::string>& words, int timeoutMs, std::size_t most) override
    {
        return m_inner->Run(words, timeoutMs, most);
    }
    void Abort() override { m_inner->Abort(); }

private:
    std::unique_ptr<platform::ProgramRun> m_inner;
    std::shared_ptr<CCancelSet> m_set;
};

std::unique_ptr<platform::ProgramRun> CCancelSet::Watch(std::unique_ptr<platform::ProgramRun> run)
{
    if (!run)
        return nullptr;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bCancelled)
        run->Abort();
    m_runs.insert(run.get());
    return std::make_unique<CWatchedRun>(std::move(run), shared_from_this());
}

void CCancelSet::Forget(platform::ProgramRun* run)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_runs.erase(run);
}

std::unique_ptr<platform::Connection> CCancelSet::Watch(std::unique_ptr<platform::Connection> connection)
{
    if (!connection)
        return nullptr;
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Tested under the lock that covers the insert: a connection is either in m_open when
    // CancelAll runs or finds the flag set here.
    if (m_bCancelled)
        connection->Abort();
    // Has to come before the move below, which leaves connection null.
    m_open.insert(connection.get());
    return std::make_unique<CWatchedConnection>(std::move(connection), shared_from_this());
}

void CCancelSet::CancelAll()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bCancelled = true;
    for (platform::Connection* connection : m_open)
        connection->Abort();
    for (platform::ProgramRun* run : m_runs)
        run->Abort();
}

bool CCancelSet::Cancelled() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_bCancelled;
}

void CCancelSet::Forget(platform::Connection* connection)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_open.erase(connection);
}
