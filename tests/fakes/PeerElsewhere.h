#pragma once
// A connection that says its peer is somewhere else than loopback, whatever it really
// talks to: for the rule that credentials go over plain text to loopback only, tested
// without a byte leaving the machine.
#include <memory>
#include <string>

#include "platform/Connection.h"

class PeerElsewhere final : public platform::Connection {
public:
    explicit PeerElsewhere(std::unique_ptr<platform::Connection> inner, std::string peer = "192.0.2.25")
        : m_inner(std::move(inner)), m_peer(std::move(peer))
    {
    }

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
    void Abort() override { m_inner->Abort(); }
    bool IsOpen() const override { return m_inner->IsOpen(); }
    int LastError() const override { return m_inner->LastError(); }
    platform::FailureCause LastFailureCause() const override { return m_inner->LastFailureCause(); }
    std::string PeerAddress() const override { return m_inner->IsOpen() ? m_peer : std::string(); }

private:
    std::unique_ptr<platform::Connection> m_inner;
    std::string m_peer;
};
