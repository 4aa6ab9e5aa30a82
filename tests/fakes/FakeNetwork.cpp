#include "fakes/FakeNetwork.h"

#include "fakes/FakeErrorNumbers.h"

// Unconnected until Connect finds a server; from then on the server's connection.
class FakeNetwork::Client final : public platform::Connection {
public:
    explicit Client(FakeNetwork& network) : m_network(network) {}

    platform::ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        m_peer.reset();
        const auto found = m_network.m_servers.find({host, port});
        if (found == m_network.m_servers.end()) {
            m_lastError = m_network.refusedError;
            return platform::ConnectResult::NotConnected;
        }
        m_peer = found->second();
        return m_peer->Connect(host, port, timeoutMs);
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

private:
    FakeNetwork& m_network;
    std::unique_ptr<platform::Connection> m_peer;
    int m_lastError = 0;
};

FakeNetwork::FakeNetwork() : refusedError(kConnectionRefused) {}

void FakeNetwork::Listen(const std::string& host, std::uint16_t port, platform::ConnectionFactory server)
{
    m_servers[{host, port}] = std::move(server);
}

void FakeNetwork::StopListening(const std::string& host, std::uint16_t port) { m_servers.erase({host, port}); }

platform::ConnectionFactory FakeNetwork::Factory()
{
    return [this] { return std::make_unique<Client>(*this); };
}
