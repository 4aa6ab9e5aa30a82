/*
 * Turns each call of the script into one or two steps queued on m_server, which run in order on
 * its thread after Start. A step that reads a command sets m_tag, and later replies put that tag
 * in place of "$". A step that returns false ends the script, so the replies queued behind a
 * mismatch are not sent. Mismatch and Commands join the thread before they read what it wrote.
 */
#include "servers/ScriptedImapServer.h"

#include <chrono>
#include <thread>

#include "mail/imap/ResponseAssembler.h"

namespace {

// The most a client's literal may announce before the script gives up on it.
constexpr std::uint64_t kLargestLiteral = 64 * 1024 * 1024;

}  // namespace

ScriptedImapServer::ScriptedImapServer(ScriptedServer::Loopback loopback) : m_server(loopback) {}

std::string ScriptedImapServer::Literal(const std::string& bytes)
{
    return "{" + std::to_string(bytes.size()) + "}\r\n" + bytes;
}

std::string ScriptedImapServer::Tagged(const Lines& replies)
{
    std::string bytes;
    // With the tag A1, "$ OK done" becomes "A1 OK done". Before the first command m_tag is "*", so
    // "$" then makes an untagged line.
    for (const std::string& line : replies)
        bytes += (!line.empty() && line[0] == '$' ? m_tag + line.substr(1) : line) + "\r\n";
    return bytes;
}

bool ScriptedImapServer::Compare(const std::string& expected, const std::string& got)
{
    if (got == expected)
        return true;
    // The first mismatch is kept: after an oversized literal, Expect also reports that no command
    // came, which must not replace the real cause.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_mismatch.empty())
        m_mismatch = "expected \"" + expected + "\", got \"" + got + "\"";
    return false;
}

bool ScriptedImapServer::ReadCommand(ScriptedServer& server, std::string& command)
{
    std::string line;
    if (!server.ReadLineNow(line))
        return false;
    command = line;
    std::uint64_t size = 0;
    // Every line of a command that ends in "{n}" or "{n+}" announces a literal.
    while (imap::EndsInLiteral(line, false, size)) {
        if (size > kLargestLiteral)
            return Compare("a literal of at most " + std::to_string(kLargestLiteral) + " bytes", command);
        // A client that wrote "{4}" waits for this line before it sends the 4 bytes; one that
        // wrote "{4+}" does not.
        if (line.size() < 3 || line.compare(line.size() - 2, 2, "+}") != 0)
            server.SendNow(m_continuation + "\r\n");
        std::string bytes;
        // The line after the literal continues the command and may announce another literal, so
        // the loop tests it again.
        if (!server.ReadBytesNow(static_cast<std::size_t>(size), bytes) || !server.ReadLineNow(line))
            return false;
        command += "\r\n" + bytes + line;
    }
    // Reached only by a whole command; one cut off by a close or a time-out is not listed.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.push_back(command);
    return true;
}

ScriptedImapServer& ScriptedImapServer::Greet(const std::string& greeting) { return Reply({greeting}); }

ScriptedImapServer& ScriptedImapServer::Expect(const std::string& expected, const Lines& replies)
{
    m_server.Step([this, expected](ScriptedServer& server) {
        std::string command;
        if (!ReadCommand(server, command)) {
            Compare(expected, "(no command: the client closed or went silent)");
            return false;
        }
        // A line without a space is taken as a tag alone and compared as an empty command.
        const std::size_t space = command.find(' ');
        m_tag = command.substr(0, space);
        return Compare(expected, space == std::string::npos ? std::string() : command.substr(space + 1));
    });
    return replies.empty() ? *this : Reply(replies);
}

ScriptedImapServer& ScriptedImapServer::ExpectLine(const std::string& expected, const Lines& replies)
{
    m_server.Step([this, expected](ScriptedServer& server) {
        std::string line;
        // m_tag is left alone, so after DONE a "$" still stands for the tag of IDLE.
        if (!server.ReadLineNow(line)) {
            Compare(expected, "(no line: the client closed or went silent)");
            return false;
        }
        return Compare(expected, line);
    });
    return replies.empty() ? *this : Reply(replies);
}

ScriptedImapServer& ScriptedImapServer::Reply(const Lines& replies)
{
    // The lines are put together when the step runs, because the tag is not known while the script
    // is being written.
    m_server.Do([this, replies](ScriptedServer& server) { server.SendNow(Tagged(replies)); });
    return *this;
}

ScriptedImapServer& ScriptedImapServer::ReplyInPieces(const Lines& replies, std::size_t piece)
{
    m_server.Do([this, replies, piece](ScriptedServer& server) {
        const std::string bytes = Tagged(replies);
        // piece must be above 0, or the loop would not advance. 5 bytes with piece 2 go out as 2,
        // 2 and 1.
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            server.SendNow(bytes.substr(at, piece));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    return *this;
}

ScriptedImapServer& ScriptedImapServer::Bye(const std::string& text) { return Reply({"* BYE " + text}).Close(); }

ScriptedImapServer& ScriptedImapServer::Send(const std::string& bytes)
{
    m_server.Send(bytes);
    return *this;
}

ScriptedImapServer& ScriptedImapServer::Pause(int milliseconds)
{
    m_server.Pause(milliseconds);
    return *this;
}

ScriptedImapServer& ScriptedImapServer::Stall()
{
    m_server.Stall();
    return *this;
}

ScriptedImapServer& ScriptedImapServer::Close()
{
    m_server.Close();
    return *this;
}

ScriptedImapServer& ScriptedImapServer::Accept()
{
    m_server.Accept();
    return *this;
}

ScriptedImapServer& ScriptedImapServer::ContinueWith(const std::string& continuation)
{
    // Set by a step, so the change applies from this place in the script and not to literals read
    // before it.
    m_server.Do([this, continuation](ScriptedServer&) { m_continuation = continuation; });
    return *this;
}

std::string ScriptedImapServer::Mismatch()
{
    m_server.Finished();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mismatch;
}

std::vector<std::string> ScriptedImapServer::Commands()
{
    m_server.Finished();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}
