#pragma once
// A connection that waits at most capMs for anything, whatever its session asks: how a
// soak gives the sessions of a check a short time-out without reaching into the check.
// Each wait of the session (connect, each receive, each wait for room to send) ends
// within the cap, so a stalled server costs one cap per wait.
#include <algorithm>
#include <memory>

#include "platform/Connection.h"

class CappedConnection final : public platform::Connection {
public:
    CappedConnection(std::unique_ptr<platform::Connection> inner, int capMs) : m_inner(std::move(inner)), m_capMs(capMs) {}

    platform::ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        return m_inner->Connect(host, port, Cap(timeoutMs));
    }
    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        return m_inner->SendAll(data, length, Cap(timeoutMs));
    }
    long Send(const char* data, std::size_t length, int timeoutMs) override
    {
        return m_inner->Send(data, length, Cap(timeoutMs));
    }
    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        return m_inner->Receive(buffer, room, Cap(timeoutMs));
    }
    void Close() override { m_inner->Close(); }
    void Abort() override { m_inner->Abort(); }
    bool IsOpen() const override { return m_inner->IsOpen(); }
    int LastError() const override { return m_inner->LastError(); }
    platform::FailureCause LastFailureCause() const override { return m_inner->LastFailureCause(); }
    std::string PeerAddress() const override { return m_inner->PeerAddress(); }
    std::string FailureText() const override { return m_inner->FailureText(); }

private:
    int Cap(int timeoutMs) const { return std::min(timeoutMs, m_capMs); }

    std::unique_ptr<platform::Connection> m_inner;
    int m_capMs;
};
