#pragma once
// A connection whose server is the fuzz input: each receive takes the next bytes of the
// input, in a piece whose size the input chooses too, so a reply can be split anywhere.
// The input ends as a close by the server; a chosen piece size stands for a failed
// receive (a time-out), another choice for a failed send. What the client sent is kept.
//
// The choices come from the end of the input and the server's bytes from its front
// (FuzzedDataProvider's two ends), so a seed is the server's bytes followed by the
// choices, read backwards (fuzz/make_corpus.py writes them).
//
// A session must not go on with a conversation after a failed receive or send: a reply
// that came late would answer a later command. Any send or receive on the connection
// after such a failure, before the session closed it, traps.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Connection.h"

class ReplayConnection final : public platform::Connection {
public:
    // A receive whose piece choice is this value fails as a time-out.
    static constexpr std::uint16_t kTimedOut = 0xFFFF;
    // A send fails when its choice byte is this value.
    static constexpr std::uint8_t kSendFails = 0xFF;

    explicit ReplayConnection(FuzzedDataProvider& input) : m_input(input) {}

    platform::ConnectResult Connect(const std::string&, std::uint16_t, int) override
    {
        m_open = true;
        return platform::ConnectResult::Connected;
    }

    bool SendAll(const char* data, std::size_t length, int) override
    {
        if (!m_open) {
            m_lastError = kNotConnected;
            return false;
        }
        if (m_failed)
            __builtin_trap();
        if (m_input.ConsumeIntegral<std::uint8_t>() == kSendFails) {
            m_lastError = kConnectionReset;
            m_failed = true;
            return false;
        }
        sent.append(data, length);
        return true;
    }

    long Receive(char* buffer, std::size_t room, int) override
    {
        if (!m_open) {
            m_lastError = kNotConnected;
            return -1;
        }
        if (room == 0)
            __builtin_trap();  // a session must never ask for nothing: it could not tell a close
        if (m_failed)
            __builtin_trap();
        if (m_input.remaining_bytes() == 0)
            return 0;
        const std::uint16_t choice = m_input.ConsumeIntegral<std::uint16_t>();
        if (choice == kTimedOut) {
            m_lastError = platform::TimedOutErrorNumber();
            m_failed = true;
            return -1;
        }
        const std::size_t piece = std::min<std::size_t>(1 + choice % room, m_input.remaining_bytes());
        if (piece == 0)
            return 0;
        const std::string bytes = m_input.ConsumeBytesAsString(piece);
        std::memcpy(buffer, bytes.data(), bytes.size());
        received += bytes;
        return static_cast<long>(bytes.size());
    }

    void Close() override
    {
        m_open = false;
        m_failed = false;
    }
    bool IsOpen() const override { return m_open; }
    int LastError() const override { return m_lastError; }
    platform::FailureCause LastFailureCause() const override { return platform::FailureCauseOf(m_lastError); }

    std::string sent;      // every byte the client sent, in order
    std::string received;  // every byte the server sent, in order

private:
    static constexpr int kNotConnected = 107;    // ENOTCONN
    static constexpr int kConnectionReset = 104; // ECONNRESET

    FuzzedDataProvider& m_input;
    bool m_open = false;
    bool m_failed = false;  // a receive or send failed while open
    int m_lastError = 0;
};
