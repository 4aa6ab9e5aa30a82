#include "fakes/FakeNetwork.h"

#include <mutex>

#include "fakes/FakeErrorNumbers.h"

// Unconnected until Connect finds a server; from then on the server's connection.
class FakeNetwork::Client final : public platform::Connection {
public:
    explicit Client(FakeNetwork& network) : m_network(network) {}

    platform::ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        {
            const std::lock_guard<std::mutex> lock(m_peerMutex);
            // A reconnect drops the old peer first, so a failed lookup leaves the client
            // unconnected, not tied to its former server.
            m_peer.reset();
            const auto found = m_network.m_servers.find({host, port});
            if (found == m_network.m_servers.end()) {
                m_lastError = m_network.refusedError;
                return platform::ConnectResult::NotConnected;
            }
            m_peer = found->second();
            // Passes on an Abort that came before this peer existed; m_aborted is never cleared,
            // so later connects hand it on as well.
            if (m_aborted)
                m_peer->Abort();
        }
        // Called without the lock, so that Abort can take the mutex and reach the peer while this
        // call is still running.
        return m_peer->Connect(host, port, timeoutMs);
    }

    // The peer is made and replaced by the owner's thread only, under the lock.
    void Abort() override
    {
        const std::lock_guard<std::mutex> lock(m_peerMutex);
        m_aborted = true;
        if (m_peer)
            m_peer->Abort();
    }

    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        if (!m_peer) {
            m_lastError = kNotConnected;
            return false;
        }
        return m_peer->SendAll(data, length, timeoutMs);
    }

    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        if (!m_peer) {
            m_lastError = kNotConnected;
            return -1;
        }
        return m_peer->Receive(buffer, room, timeoutMs);
    }

    void Close() override
    {
        if (m_peer)
            m_peer->Close();
    }

    bool IsOpen() const override { return m_peer && m_peer->IsOpen(); }
    int LastError() const override { return m_peer ? m_peer->LastError() : m_lastError; }
    platform::FailureCause LastFailureCause() const override
    {
        return m_peer ? m_peer->LastFailureCause() : platform::FailureCauseOf(m_lastError);
    }

private:
    FakeNetwork& m_network;
    std::mutex m_peerMutex;
    bool m_aborted = false;
    std::unique_ptr<platform::Connection> m_peer;
    int m_lastError = 0;
};

FakeNetwork::FakeNetwork() : refusedError(kConnectionRefused) {}

void FakeNetwork::Listen(const std::string& host, std::uint16_t port, platform::ConnectionFactory server)
{
    // Listening again at the same address replaces the server for later connects; clients already
    // connected keep their peer.
    m_servers[{host, port}] = std::move(server);
}

void FakeNetwork::StopListening(const std::string& host, std::uint16_t port) { m_servers.erase({host, port}); }

platform::ConnectionFactory FakeNetwork::Factory()
{
    return [this] { return std::make_unique<Client>(*this); };
}
