#pragma once
// A scripted IMAP server: a table of the commands it expects, in order, each with the
// responses it sends back, for the byte-exact cases no real server makes on demand
// (literals in odd places, untagged responses between a command and its answer, BYE at
// any step, silence, split writes, huge lines). It reads each command whole, tag-aware:
// a literal the client announces with "{n}" is answered by a continuation request before
// its bytes are read ("{n+}" by none), and the command, without its tag and final CR LF,
// must equal the expected text exactly (literals in place: "LOGIN {4}\r\nuser pass").
// In the responses a line that begins with "$" stands for the tag of the last command.
//
//   ScriptedImapServer server;
//   server.Greet("* OK [CAPABILITY IMAP4rev1 LITERAL+ IDLE] ready")
//       .Expect("LOGIN test secret", {"$ OK Logged in"})
//       .Expect("EXAMINE INBOX", {"* 3 EXISTS", "* OK [UIDVALIDITY 7] ok", "$ OK [READ-ONLY] done"})
//       .Expect("IDLE", {"+ idling"})
//       .Pause(50).Reply({"* 4 EXISTS"})
//       .ExpectLine("DONE", {"$ OK Idle completed"});
//   server.Start();
//   ... the client talks to 127.0.0.1:server.Port() ...
//   EXPECT_EQ(server.Mismatch(), "");
//
// A command that is not the one expected ends the script at once, closing the
// connection; Mismatch() then says what came instead.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "servers/ScriptedServer.h"

class ScriptedImapServer {
public:
    using Lines = std::vector<std::string>;

    explicit ScriptedImapServer(ScriptedServer::Loopback loopback = ScriptedServer::Loopback::IPv4);

    ScriptedImapServer& Greet(const std::string& greeting);  // the greeting line
    // Reads the next command and compares it; then sends replies, if any.
    ScriptedImapServer& Expect(const std::string& command, const Lines& replies = {});
    // Reads a line that is no command (IDLE's DONE, an answer to a SASL challenge).
    ScriptedImapServer& ExpectLine(const std::string& line, const Lines& replies = {});
    // Sends lines, each ended by CR LF, in one send ("$" at a line's start: the last tag).
    ScriptedImapServer& Reply(const Lines& replies);
    // The same bytes in sends of at most piece bytes, with a short pause between them.
    ScriptedImapServer& ReplyInPieces(const Lines& replies, std::size_t piece);
    ScriptedImapServer& Bye(const std::string& text);  // "* BYE text", then the close
    // Bytes as they stand (no CR LF added, no tag put in).
    ScriptedImapServer& Send(const std::string& bytes);
    ScriptedImapServer& Pause(int milliseconds);
    ScriptedImapServer& Stall();   // silent until the client closes
    ScriptedImapServer& Close();
    ScriptedImapServer& Accept();  // the client's next connection; the script goes on there
    // What the server answers a synchronising literal with; "+ OK" unless changed.
    ScriptedImapServer& ContinueWith(const std::string& continuation);

    void Start() { m_server.Start(); }
    std::uint16_t Port() const { return m_server.Port(); }

    // These wait for the script to end (at most a few seconds).
    std::string Received() { return m_server.Received(); }  // every byte the client sent
    bool Finished() { return m_server.Finished(); }          // the script ran to its end
    // The first command or line that was not the one expected, and what was: "" when none.
    std::string Mismatch();
    // Each command as it arrived, tag and literals included, without its final CR LF.
    std::vector<std::string> Commands();

    // "{n}" CR LF and the bytes: a literal for a response line.
    static std::string Literal(const std::string& bytes);

private:
    bool ReadCommand(ScriptedServer& server, std::string& command);
    bool Compare(const std::string& expected, const std::string& got);
    std::string Tagged(const Lines& replies);

    ScriptedServer m_server;
    std::mutex m_mutex;  // guards what the script's thread writes below
    std::string m_tag = "*";
    std::string m_continuation = "+ OK";
    std::string m_mismatch;
    std::vector<std::string> m_commands;
};
