#include "fakes/FakePopServer.h"

#include <cstdlib>

#include "base/Format.h"
#include "fakes/FakeErrorNumbers.h"
#include "servers/DotStuffed.h"

class FakePopServer::Conversation final : public platform::Connection {
public:
    explicit Conversation(FakePopServer& server) : m_server(server) {}

    platform::ConnectResult Connect(const std::string&, std::uint16_t, int) override
    {
        if (!m_server.reachable) {
            m_lastError = m_server.refusedError;
            return platform::ConnectResult::NotConnected;
        }
        ++m_server.conversations;
        m_open = true;
        Reply(m_server.greeting);
        return platform::ConnectResult::Connected;
    }

    bool SendAll(const char* data, std::size_t length, int) override
    {
        if (!m_open) {
            m_lastError = kNotConnected;
            return false;
        }
        // Logged before parsing, so the transcript also holds unfinished lines and whatever
        // followed a QUIT in the same send.
        m_server.transcript.append(data, length);
        m_input.append(data, length);
        // A send may hold several commands or a part of one: "STAT\r\nLIST 1\r\nRE" gets two
        // answers, and "RE" waits for the next send. Testing m_open each time ends the loop at
        // QUIT.
        for (std::size_t end; m_open && (end = m_input.find("\r\n")) != std::string::npos;) {
            const std::string line = m_input.substr(0, end);
            m_input.erase(0, end + 2);
            Answer(line);
        }
        return true;
    }

    long Receive(char* buffer, std::size_t room, int) override
    {
        if (m_output.empty()) {
            // Reached only when the queue is empty, so the client reads "+OK bye" before 0 tells
            // it that the server closed. A client that closes without QUIT gets -1 instead.
            if (!m_open && m_closedByServer)
                return 0;
            m_lastError = m_open ? platform::TimedOutErrorNumber() : kNotConnected;
            return -1;
        }
        // A small buffer takes a reply in pieces; the rest stays queued for the next call.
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
    void Reply(const std::string& line) { m_output += line + "\r\n"; }

    // The 1-based message number of argument, or 0 when there is no such message.
    int MessageNumber(const std::string& argument) const
    {
        // atoi gives 0 for text that does not begin with a number, which the range check turns
        // into "no such message". It ignores what follows the digits, so "2 0" counts as 2.
        const int number = std::atoi(argument.c_str());
        return number >= 1 && number <= static_cast<int>(m_server.messages.size()) ? number : 0;
    }

    void Answer(const std::string& line)
    {
        // Without a space the whole line is the verb and the argument is empty. Verbs are compared
        // exactly, so "stat" in lower case ends in the last branch.
        const std::size_t space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        if (verb == "QUIT") {
            Reply("+OK bye");
            m_open = false;
            m_closedByServer = true;
        } else if (!m_loggedIn && verb == "USER") {
            // Any name gets +OK here; it is compared only together with the password, so a wrong
            // name fails at PASS.
            m_userGiven = argument;
            Reply("+OK");
        } else if (!m_loggedIn && verb == "PASS") {
            m_loggedIn = m_userGiven == m_server.user && argument == m_server.pass;
            Reply(m_loggedIn ? "+OK mailbox ready" : "-ERR [AUTH] Authentication failed.");
        } else if (m_loggedIn && verb == "STAT") {
            std::size_t octets = 0;
            for (const std::string& message : m_server.messages)
                octets += message.size();
            Reply(StrFormat("+OK %lu %lu", static_cast<unsigned long>(m_server.messages.size()),
                            static_cast<unsigned long>(octets)));
        } else if (m_loggedIn && verb == "LIST" && MessageNumber(argument) != 0) {
            const int number = MessageNumber(argument);
            Reply(StrFormat("+OK %d %lu", number, static_cast<unsigned long>(m_server.messages[number - 1].size())));
        } else if (m_loggedIn && verb == "RETR" && m_server.unretrievable.count(MessageNumber(argument)) != 0) {
            // This branch must come before the ordinary RETR, which would send the message. LIST
            // and STAT still count a message that is refused here.
            Reply("-ERR message is locked");
        } else if (m_loggedIn && verb == "RETR" && MessageNumber(argument) != 0) {
            const std::string& text = m_server.messages[MessageNumber(argument) - 1];
            // The octets are those of the stored text, as in STAT and LIST, not of the form
            // DotStuffed sends.
            Reply(StrFormat("+OK %lu octets", static_cast<unsigned long>(text.size())));
            m_output += DotStuffed(text) + ".\r\n";
        } else if (m_loggedIn && verb == "TOP" && !m_server.topRefused && argument.size() > 2 &&
                   argument.compare(argument.size() - 2, 2, " 0") == 0 &&
                   MessageNumber(argument.substr(0, argument.size() - 2)) != 0) {
            // The header and the empty line after it.
            const std::string& text = m_server.messages[MessageNumber(argument.substr(0, argument.size() - 2)) - 1];
            // Only a line count of 0 gets this far: "TOP 2 0" loses its last two characters to
            // give message 2, while "TOP 2 1" falls through to the last branch. A text without an
            // empty line is sent whole.
            const std::size_t end = text.find("\r\n\r\n");
            Reply("+OK top of message follows");
            m_output += DotStuffed(end == std::string::npos ? text : text.substr(0, end + 4)) + ".\r\n";
        } else if (m_loggedIn && verb == "UIDL" && argument.empty() && !m_server.uidlRefused) {
            Reply("+OK unique-id listing follows");
            for (std::size_t i = 0; i < m_server.messages.size(); ++i)
                m_output += DotStuffed(std::to_string(i + 1) + " " + m_server.UidOf(i) + "\r\n");
            Reply(".");
        } else if (m_loggedIn && (verb == "LIST" || verb == "RETR")) {
            // The valid numbers were dealt with above, so this is a number outside the mailbox, or
            // LIST without one.
            Reply("-ERR no such message");
        } else {
            // Also the answer to commands sent in the wrong login state, and to TOP and UIDL when
            // the test has them refused.
            Reply("-ERR command not valid here");
        }
    }

    FakePopServer& m_server;
    std::string m_input;
    std::string m_output;
    std::string m_userGiven;
    bool m_open = false;
    bool m_closedByServer = false;
    bool m_loggedIn = false;
    int m_lastError = 0;
};

FakePopServer::FakePopServer() : refusedError(kConnectionRefused) {}

FakePopServer::~FakePopServer() = default;

platform::ConnectionFactory FakePopServer::Factory()
{
    return [this] { return std::make_unique<Conversation>(*this); };
}

void FakePopServer::SetMessageCount(int count)
{
    messages.clear();
    for (int number = 1; number <= count; ++number)
        messages.push_back(GeneratedMessage(number));
}

std::string FakePopServer::UidOf(std::size_t index) const
{
    if (index < uids.size())
        return uids[index];
    // The id depends on the text alone, so a message keeps it when its position in the mailbox
    // changes, and two messages with equal texts share one.
    unsigned long long hash = 0xcbf29ce484222325ull;
    for (unsigned char c : messages[index])
        hash = (hash ^ c) * 0x100000001b3ull;
    return StrFormat("auto%016llx", hash);
}

std::string FakePopServer::GeneratedMessage(int number)
{
    return StrFormat("From: sender@example.org\r\nSubject: message %d\r\n\r\nText of message %d.\r\n", number, number);
}
