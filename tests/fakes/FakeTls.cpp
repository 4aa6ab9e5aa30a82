/*
 * Wraps an existing connection in a stream that forwards bytes, state and errors to it unchanged
 * and adds only a pretended handshake. Connect runs that handshake itself, while a caller whose
 * connection is already open calls Handshake when it wants the upgrade. Streams read the failure
 * text from their FakeTls and count successes there, at the time of the handshake.
 */
#include "fakes/FakeTls.h"

class FakeTls::Stream final : public platform::TlsConnection {
public:
    Stream(FakeTls& owner, std::unique_ptr<platform::Connection> inner) : m_owner(owner), m_inner(std::move(inner)) {}

    platform::ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        const platform::ConnectResult connected = m_inner->Connect(host, port, timeoutMs);
        if (connected != platform::ConnectResult::Connected)
            return connected;
        // The inner connection is up by now, and a failed handshake does not close it: IsOpen
        // still gives the inner answer.
        return Handshake(timeoutMs) ? connected : platform::ConnectResult::NotSecured;
    }

    bool Handshake(int timeoutMs) override
    {
        const std::string marker = kHandshakeMarker;
        if (!m_inner->SendAll(marker.data(), marker.size(), timeoutMs)) {
            m_failure = "TLS failed: the marker could not be sent";
            return false;
        }
        // Checked after the marker went out, so a transcript shows the attempt even when the
        // handshake is made to fail.
        if (!m_owner.failure.empty()) {
            m_failure = m_owner.failure;
            return false;
        }
        ++m_owner.handshakes;
        return true;
    }

    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        return m_inner->SendAll(data, length, timeoutMs);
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
    std::string FailureText() const override { return m_failure; }

private:
    FakeTls& m_owner;
    std::unique_ptr<platform::Connection> m_inner;
    std::string m_failure;
};

platform::TlsFactory FakeTls::Factory()
{
    return [this](std::unique_ptr<platform::Connection> inner, const platform::TlsPeer& peer) {
        // Recorded when the stream is made, so peers also lists streams whose handshake fails or
        // never runs.
        peers.push_back(peer);
        return std::unique_ptr<platform::TlsConnection>(new Stream(*this, std::move(inner)));
    };
}
