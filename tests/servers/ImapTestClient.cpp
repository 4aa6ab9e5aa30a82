/*
 * Commands go out piece by piece, and what comes back gathers in m_pending, which outlives each
 * call. ReadLine cuts lines off its front, ReadResponse joins lines and literals into one parsed
 * response, and Run matches responses to the pieces it sends. One receive may bring several
 * responses, so bytes a call does not use stay for the next. Failures travel up as text.
 */
#include "servers/ImapTestClient.h"

#include <algorithm>
#include <utility>

#include "mail/imap/ResponseAssembler.h"

ImapTestClient::ImapTestClient() : m_connection(platform::CreateTcpConnection()) {}

ImapTestClient::~ImapTestClient() { m_connection->Close(); }

std::string ImapTestClient::Connect(const std::string& host, std::uint16_t port)
{
    if (m_connection->Connect(host, port, kTimeoutMs) != platform::ConnectResult::Connected)
        return "no connection to " + host + ":" + std::to_string(port) + " (error " +
               std::to_string(m_connection->LastError()) + ")";
    return "";
}

std::string ImapTestClient::ConnectTls(const std::string& host, std::uint16_t port, const std::string& fingerprint)
{
    m_connection = platform::CreateTlsConnection(platform::CreateTcpConnection(), {host, fingerprint});
    if (m_connection->Connect(host, port, kTimeoutMs) != platform::ConnectResult::Connected)
        return "no TLS connection to " + host + ":" + std::to_string(port) + ": " + m_connection->FailureText();
    return "";
}

std::string ImapTestClient::StartTls(const std::string& host, const std::string& fingerprint)
{
    // Bytes that came in plain text would otherwise be read later as if they had come under TLS.
    if (!m_pending.empty())
        return "bytes came after STARTTLS's answer, before the handshake";
    auto tls = platform::CreateTlsConnection(std::move(m_connection), {host, fingerprint});
    const bool secured = tls->Handshake(kTimeoutMs);
    // Stored even when the handshake failed: the plain connection has been moved into it, and
    // FailureText is read from it next.
    m_connection = std::move(tls);
    return secured ? "" : "the handshake failed: " + m_connection->FailureText();
}

std::string ImapTestClient::Send(const std::string& bytes)
{
    return m_connection->SendAll(bytes.data(), bytes.size(), kTimeoutMs)
               ? ""
               : "a send failed (error " + std::to_string(m_connection->LastError()) + ")";
}

std::string ImapTestClient::Run(const imap::Command& command, std::vector<Received>& responses)
{
    responses.clear();
    const std::vector<std::string> pieces = command.Pieces();
    // The tag is the text before the first space: "A1 NOOP" gives "A1". There must be at least one
    // piece.
    const std::string tag = pieces.front().substr(0, pieces.front().find(' '));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (const std::string why = Send(pieces[i]); !why.empty())
            return why;
        // Untagged responses may come before the continuation request, so reading goes on past
        // them. A tagged answer to an early piece, such as a NO to a literal, ends the command
        // with the later pieces unsent.
        for (;;) {
            Received received;
            if (const std::string why = ReadResponse(received); !why.empty())
                return why;
            const imap::Response& r = received.response;
            const bool tagged = r.kind == imap::Kind::Tagged;
            const bool goOn = r.kind == imap::Kind::Continuation && i + 1 < pieces.size();
            if (tagged && r.tag != tag)
                return "a tagged response for " + std::string(r.tag) + " instead of " + tag;
            // r refers to received, so the tag is checked before this move. Views into the text
            // stay good, since only the pointer to it moves.
            responses.push_back(std::move(received));
            if (tagged)
                return "";
            if (goOn)
                break;
        }
    }
    return "";
}

std::string ImapTestClient::Receive(int timeoutMs)
{
    char buffer[65536];
    const long got = m_connection->Receive(buffer, sizeof buffer, timeoutMs);
    if (got == 0)
        return "the server closed the connection";
    if (got < 0)
        return "a receive failed (error " + std::to_string(m_connection->LastError()) + ")";
    m_pending.append(buffer, static_cast<std::size_t>(got));
    return "";
}

std::string ImapTestClient::ReadLine(std::string& line, int timeoutMs)
{
    std::size_t searched = 0;
    for (;;) {
        const std::size_t end = m_pending.find("\r\n", searched);
        if ((end == std::string::npos ? m_pending.size() : end) > kLongestLine)
            return "a line longer than " + std::to_string(kLongestLine) + " bytes";
        if (end != std::string::npos) {
            line = m_pending.substr(0, end);
            m_pending.erase(0, end + 2);
            return "";
        }
        // The last byte is searched again because it may be a CR whose LF is still to come: with
        // "* OK" and a CR pending, 5 bytes, the next search starts at 4.
        searched = m_pending.empty() ? 0 : m_pending.size() - 1;
        if (const std::string why = Receive(timeoutMs); !why.empty())
            return why;
    }
}

std::string ImapTestClient::ReadResponse(Received& received, int timeoutMs)
{
    imap::ResponseAssembler assembler(largestLiteral, largestLiteral + 16 * kLongestLine);
    using Next = imap::ResponseAssembler::Next;  // what the assembler needs next
    std::string line;
    if (const std::string why = ReadLine(line, timeoutMs); !why.empty())
        return why;
    Next next = assembler.AddLine(line);
    while (next == Next::Literal || next == Next::Line) {
        if (next == Next::Line) {
            // timeoutMs covers the first line only; once a response has begun, each further
            // receive gets kTimeoutMs.
            if (const std::string why = ReadLine(line, kTimeoutMs); !why.empty())
                return why;
            next = assembler.AddLine(line);
            continue;
        }
        if (m_pending.empty())
            if (const std::string why = Receive(kTimeoutMs); !why.empty())
                return why;
        // Bytes past the literal belong to the next line: with 5 left to read and 8 pending, 5 are
        // taken and 3 stay.
        const std::size_t taken = std::min(m_pending.size(), assembler.LiteralLeft());
        next = assembler.AddLiteral(std::string_view(m_pending).substr(0, taken));
        m_pending.erase(0, taken);
    }
    if (next == Next::TooLarge)
        return assembler.Error();
    received.text = std::make_unique<std::string>(assembler.Text());
    std::string error;
    if (!imap::ParseResponse(*received.text, received.response, error))
        return "a response the reader refused (" + error + "): " + received.text->substr(0, 200);
    return "";
}

bool ImapTestClient::ClosedWithin(int timeoutMs)
{
    if (!m_pending.empty())
        return false;
    char byte;
    // Only 0 means closed; an error does not count. A byte that does arrive is lost to later
    // reads.
    return m_connection->Receive(&byte, 1, timeoutMs) == 0;
}
