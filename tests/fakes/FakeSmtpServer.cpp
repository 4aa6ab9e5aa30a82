/*
 * Plays an SMTP server inside the client's own calls: SendAll collects the bytes, cuts them into
 * command lines or message data and queues each reply at once, and Receive hands the queued
 * replies out. No thread is involved, so whatever Receive can return was queued earlier by
 * Connect, which puts the greeting there, or by SendAll. Each Conversation writes its results
 * straight into the FakeSmtpServer it refers to, which must therefore outlive it.
 */
#include "fakes/FakeSmtpServer.h"

#include "fakes/FakeErrorNumbers.h"

class FakeSmtpServer::Conversation final : public platform::Connection {
public:
    explicit Conversation(FakeSmtpServer& server) : m_server(server) {}

    platform::ConnectResult Connect(const std::string&, std::uint16_t, int) override
    {
        if (!m_server.reachable) {
            m_lastError = m_server.refusedError;
            return platform::ConnectResult::NotConnected;
        }
        // Counted only past the reachable check, so refused attempts leave the number as it was.
        ++m_server.conversations;
        m_open = true;
        m_output = "220 fake.test ESMTP\r\n";
        return platform::ConnectResult::Connected;
    }

    bool SendAll(const char* data, std::size_t length, int) override
    {
        if (!m_open) {
            m_lastError = kNotConnected;
            return false;
        }
        m_input.append(data, length);
        // Bytes may arrive in any pieces: an unfinished line or message stays in m_input until a
        // later call completes it, and several commands in one call are answered in turn.
        for (;;) {
            if (m_inData) {
                const std::size_t end = m_input.find("\r\n.\r\n");
                if (end == std::string::npos)
                    return true;
                m_server.accepted.push_back({m_to, m_input.substr(0, end)});
                // The end mark is five bytes: for "Hi\r\n.\r\n" find gives 2, "Hi" is stored and 7
                // bytes go, so that the next command starts the buffer.
                m_input.erase(0, end + 5);
                m_inData = false;
                m_output += "250 2.0.0 queued\r\n";
                continue;
            }
            const std::size_t end = m_input.find("\r\n");
            if (end == std::string::npos)
                return true;
            Answer(m_input.substr(0, end));
            m_input.erase(0, end + 2);
        }
    }

    long Receive(char* buffer, std::size_t room, int) override
    {
        // Replies still queued can be read after Close. An empty queue fails at once, without
        // waiting: as a time-out while open, otherwise as not connected.
        if (m_output.empty()) {
            m_lastError = m_open ? platform::TimedOutErrorNumber() : kNotConnected;
            return -1;
        }
        const std::size_t count = m_output.size() < room ? m_output.size() : room;
        m_output.copy(buffer, count);
        m_output.erase(0, count);
        return static_cast<long>(count);
    }

    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    int LastError() const override { return m_lastError; }
    platform::FailureCause LastFailureCause() const override { return platform::FailureCauseOf(m_lastError); }

private:
    void Answer(const std::string& line)
    {
        const std::string verb = line.substr(0, 4);
        if (verb == "HELO" || verb == "EHLO") {
            m_output += "250 fake.test\r\n";
        } else if (line.compare(0, 10, "MAIL FROM:") == 0) {
            m_output += "250 2.1.0 Ok\r\n";
        } else if (line.compare(0, 8, "RCPT TO:") == 0) {
            m_to = line.substr(9, line.size() - 10);  // inside the angle brackets
            m_output += m_server.refused.count(m_to) != 0 ? "550 5.1.1 no such user\r\n" : "250 2.1.5 Ok\r\n";
        } else if (line == "DATA") {
            m_inData = true;
            m_output += "354 go ahead\r\n";
        } else {
            m_output += "502 5.5.2 not here\r\n";
        }
    }

    FakeSmtpServer& m_server;
    std::string m_input;
    std::string m_output;
    std::string m_to;
    bool m_open = false;
    bool m_inData = false;
    int m_lastError = 0;
};

FakeSmtpServer::FakeSmtpServer() : refusedError(kConnectionRefused) {}

FakeSmtpServer::~FakeSmtpServer() = default;

platform::ConnectionFactory FakeSmtpServer::Factory()
{
    return [this] { return std::make_unique<Conversation>(*this); };
}
