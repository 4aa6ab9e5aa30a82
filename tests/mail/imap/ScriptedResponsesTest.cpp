// The response reader over a real connection to the scripted IMAP server: literals and
// untagged responses wherever they come, responses split anywhere, BYE at any step,
// silence and huge lines; and the script's own checks of what the client sent.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mail/imap/Command.h"
#include "mail/imap/Response.h"
#include "servers/ImapTestClient.h"
#include "servers/ScriptedImapServer.h"

namespace {

using imap::Command;
using imap::Kind;
using imap::Status;
using Data = imap::Response::Data;
using Responses = std::vector<ImapTestClient::Received>;

// Eight bytes, all outside ASCII. An IMAP quoted string can't carry them, so the login has to send
// this as a literal, announced as {8}.
const std::string kUser = "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82";
// Twelve bytes, also outside ASCII, so this goes out as a second literal, {12}.
const std::string kPass = "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c";
const std::string kGreeting = "* OK [CAPABILITY IMAP4rev1 LITERAL+ IDLE] ready";
// A 43-byte body full of text that looks like protocol: a closing parenthesis, a literal marker
// and a tagged OK for a1, the tag the login uses. Only a reader that counts the literal's bytes
// gets past it; one that scans for line ends or tags would stop early.
const std::string kMessage = "Subject: odd\r\n\r\n)\r\n{3}\r\na1 OK not the end\r\n";

// The same login in either literal form: with None the client announces {8} and waits for a
// continuation before the bytes, with Any it sends {8+} and the bytes at once.
Command Login(imap::LiteralPlus literalPlus)
{
    Command login("a1", "LOGIN", literalPlus);
    login.AddString(kUser);
    login.AddString(kPass);
    return login;
}

class ImapScripted : public ::testing::Test {
protected:
    // Call this after the script is written, since it starts the server, and only then is the port
    // used. It also takes the greeting off the connection, so that what a later Run collects
    // begins with the answers to the command. Connect and ReadResponse return an empty string on
    // success and the reason otherwise.
    void Greeted()
    {
        server.Start();
        ASSERT_EQ(client.Connect("127.0.0.1", server.Port()), "");
        ImapTestClient::Received greeting;
        ASSERT_EQ(client.ReadResponse(greeting), "");
        ASSERT_EQ(greeting.response.status, Status::Ok);
    }

    ScriptedImapServer server;
    ImapTestClient client;
};

TEST_F(ImapScripted, ReadsLiteralsAndUntaggedResponsesWhereverTheyCome)
{
    // The "$" in a reply stands for the tag of the command being answered, so the last line
    // arrives as "a1 OK".
    server.Greet(kGreeting)
        .ContinueWith("+ Ready for literal data")
        .Expect("LOGIN {8}\r\n" + kUser + " {12}\r\n" + kPass,
                {"* 3 EXISTS", "* OK [ALERT] {5}", "* 1 FETCH (UID 7 BODY[] " + ScriptedImapServer::Literal(kMessage) +
                 " FLAGS (\\Seen))", "* BYE going", "$ OK [CAPABILITY IMAP4rev1 IDLE] Logged in"});
    Greeted();
    Responses r;
    ASSERT_EQ(client.Run(Login(imap::LiteralPlus::None), r), "");
    // Two continuations, one for each literal of the login, and then the five scripted replies.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].response.kind, Kind::Continuation);
    EXPECT_EQ(r[0].response.text, "Ready for literal data");
    EXPECT_EQ(r[1].response.kind, Kind::Continuation);
    EXPECT_EQ(r[2].response.data, Data::Exists);
    EXPECT_EQ(r[3].response.code.name, imap::ResponseCode::Name::Alert);
    // Taken as a literal, it would swallow the first five bytes of the FETCH line that follows.
    EXPECT_EQ(r[3].response.text, "{5}");  // text, though it looks like a literal
    EXPECT_EQ(r[4].response.fetch.uid, 7u);
    EXPECT_EQ(r[4].response.fetch.Body("")->content.View(), kMessage);
    // A BYE doesn't end the run: the client reads on to the tagged response.
    EXPECT_EQ(r[5].response.status, Status::Bye);
    EXPECT_EQ(r[6].response.tag, "a1");
    // IMAP4rev1 and IDLE; the word CAPABILITY is the code's name and isn't counted.
    EXPECT_EQ(r[6].response.code.atoms.size(), 2u);
    EXPECT_EQ(server.Mismatch(), "");
    EXPECT_EQ(server.Commands(), (std::vector<std::string>{"a1 LOGIN {8}\r\n" + kUser + " {12}\r\n" + kPass}));
}

TEST_F(ImapScripted, TakesNonSynchronisingLiteralsWithoutAContinuation)
{
    server.Greet(kGreeting).Expect("LOGIN {8+}\r\n" + kUser + " {12+}\r\n" + kPass, {"$ OK Logged in"});
    Greeted();
    Responses r;
    ASSERT_EQ(client.Run(Login(imap::LiteralPlus::Any), r), "");
    // Only the tagged OK: no continuation was asked for or sent.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].response.status, Status::Ok);
    EXPECT_EQ(server.Mismatch(), "");
    // Received holds the raw bytes with the closing line end, which Commands leaves out.
    EXPECT_EQ(server.Received(), "a1 LOGIN {8+}\r\n" + kUser + " {12+}\r\n" + kPass + "\r\n");
}

TEST_F(ImapScripted, ReadsResponsesSplitAnywhere)
{
    // The second reply has an empty literal, after which the same response goes on with its UID.
    // The replies are fixed by the script and needn't match what the fetch asks for.
    const ScriptedImapServer::Lines replies = {
        "* 1 FETCH (UID 7 BODY[HEADER.FIELDS (FROM SUBJECT)] " + ScriptedImapServer::Literal(kMessage) + ")",
        "* 2 FETCH (BODY[] {0}\r\n UID 8)", "* OK [UIDNEXT 9] next", "$ OK done"};
    // With pieces of 1, even a CR and its LF come apart, as do a literal's marker and its bytes.
    // Each size gets its own server and client, so nothing buffered carries over.
    for (const std::size_t piece : {1u, 2u, 3u, 7u}) {
        ScriptedImapServer split;
        split.Greet(kGreeting).Expect("UID FETCH 7:* (BODY.PEEK[])").ReplyInPieces(replies, piece);
        split.Start();
        ImapTestClient reader;
        ASSERT_EQ(reader.Connect("127.0.0.1", split.Port()), "");
        ImapTestClient::Received greeting;
        ASSERT_EQ(reader.ReadResponse(greeting), "");
        Command fetch("a2", "UID FETCH");
        fetch.AddText("7:* (BODY.PEEK[])");
        Responses r;
        ASSERT_EQ(reader.Run(fetch, r), "") << piece;
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(r[0].response.fetch.Body("HEADER.FIELDS (FROM SUBJECT)")->content.View(), kMessage);
        EXPECT_EQ(r[1].response.fetch.uid, 8u);
        EXPECT_EQ(r[2].response.code.number, 9u);
        EXPECT_EQ(r[3].response.tag, "a2");
        EXPECT_EQ(split.Mismatch(), "");
    }
}

TEST_F(ImapScripted, EndsWithTheServersByeAtAnyStep)
{
    struct Case {
        const char* when;
        std::function<void(ScriptedImapServer&)> script;
        bool command;                       // the client sends NOOP after the greeting
        std::size_t responsesBeforeClose;  // the BYE among them
    };
    // The counts include the greeting: in the last case greeting, EXISTS and BYE make 3. No case
    // sends a tagged completion.
    const Case cases[] = {
        {"instead of the greeting", [](ScriptedImapServer& s) { s.Bye("Too many connections"); }, false, 1},
        {"after the greeting", [](ScriptedImapServer& s) { s.Greet(kGreeting).Bye("Server shutting down."); }, false, 2},
        {"in answer to a command",
         [](ScriptedImapServer& s) { s.Greet(kGreeting).Expect("NOOP").Bye("Autologout; idle for too long"); }, true,
         2},
        {"between untagged responses",
         [](ScriptedImapServer& s) { s.Greet(kGreeting).Expect("NOOP", {"* 4 EXISTS"}).Bye("Disconnected"); }, true,
         3},
    };
    for (const Case& c : cases) {
        ScriptedImapServer script;
        c.script(script);
        script.Start();
        ImapTestClient reader;
        ASSERT_EQ(reader.Connect("127.0.0.1", script.Port()), "");
        if (c.command) {
            // Sent raw, not through Run, so that the loop below sees and counts every response
            // itself.
            ASSERT_EQ(reader.Send("a1 NOOP\r\n"), "");
        }
        std::size_t got = 0;
        ImapTestClient::Received received;
        std::string why;
        bool bye = false;
        while ((why = reader.ReadResponse(received)).empty()) {
            ++got;
            // Overwritten by each response, so it ends up true only if the BYE was the last one
            // before the close.
            bye = received.response.status == Status::Bye;
        }
        EXPECT_EQ(why, "the server closed the connection") << c.when;
        EXPECT_EQ(got, c.responsesBeforeClose) << c.when;
        EXPECT_TRUE(bye) << c.when;
        EXPECT_EQ(script.Mismatch(), "") << c.when;
    }
}

TEST_F(ImapScripted, FailsCleanlyOnACloseInsideALiteralOrALine)
{
    // The literal promises 100 bytes and 11 come before the close.
    server.Greet(kGreeting).Expect("NOOP").Send("* 1 FETCH (BODY[] {100}\r\nonly a part").Close();
    Greeted();
    Responses r;
    EXPECT_EQ(client.Run(Command("a1", "NOOP"), r), "the server closed the connection");

    ScriptedImapServer cut;
    // Here the close comes in the middle of a line, with no command under way. The unfinished line
    // must not be handed out as a response.
    cut.Greet(kGreeting).Send("* 2 EXI").Close();
    cut.Start();
    ImapTestClient reader;
    ASSERT_EQ(reader.Connect("127.0.0.1", cut.Port()), "");
    ImapTestClient::Received received;
    ASSERT_EQ(reader.ReadResponse(received), "");
    EXPECT_EQ(reader.ReadResponse(received), "the server closed the connection");
}

TEST_F(ImapScripted, BoundsHugeLinesAndLiterals)
{
    // The line is 15 bytes over the bound: "* OK " and the 10 extra. Stall keeps the connection
    // open, so the error has to come from the bound and not from a close.
    server.Greet(kGreeting)
        .Expect("NOOP")
        .Send("* OK " + std::string(ImapTestClient::kLongestLine + 10, 'x') + "\r\n")
        .Stall();
    Greeted();
    Responses r;
    EXPECT_EQ(client.Run(Command("a1", "NOOP"), r), "a line longer than 65536 bytes");

    ScriptedImapServer large;
    // None of the 5000 bytes is ever sent: the reader must refuse on the announced size alone,
    // without waiting for the content.
    large.Greet(kGreeting).Expect("NOOP", {"* 1 FETCH (BODY[] {5000}"}).Stall();
    large.Start();
    ImapTestClient reader;
    reader.largestLiteral = 1000;
    ASSERT_EQ(reader.Connect("127.0.0.1", large.Port()), "");
    ImapTestClient::Received greeting;
    ASSERT_EQ(reader.ReadResponse(greeting), "");
    EXPECT_EQ(reader.Run(Command("a1", "NOOP"), r), "a literal of 5000 bytes, more than 1000");
}

TEST_F(ImapScripted, ASilentServerEndsAWaitAtItsBound)
{
    server.Greet(kGreeting).Expect("IDLE", {"+ idling"}).Stall();
    Greeted();
    ASSERT_EQ(client.Send("a1 IDLE\r\n"), "");
    ImapTestClient::Received received;
    ASSERT_EQ(client.ReadResponse(received), "");
    EXPECT_EQ(received.response.kind, Kind::Continuation);
    const std::string why = client.ReadResponse(received, 100);
    // Only the 24 characters before the error number are compared.
    EXPECT_EQ(why.compare(0, 24, "a receive failed (error "), 0) << why;
}

TEST_F(ImapScripted, StopsAtACommandThatIsNotTheOneExpected)
{
    server.Greet(kGreeting).Expect("LOGIN test secret", {"$ OK Logged in"}).Expect("EXAMINE INBOX");
    Greeted();
    Responses r;
    EXPECT_EQ(client.Run(Command("a1", "LOGOUT"), r), "the server closed the connection");
    // The script stops at the first mismatch and closes the connection, so the EXAMINE step isn't
    // reached. The tag isn't part of the comparison.
    EXPECT_EQ(server.Mismatch(), "expected \"LOGIN test secret\", got \"LOGOUT\"");
    EXPECT_FALSE(server.Finished());

    ScriptedImapServer early;
    early.Greet(kGreeting).Expect("LOGOUT");
    early.Start();
    {
        // The inner scope ends the client's life, and with it the connection, before any command
        // is sent.
        ImapTestClient leaver;
        ASSERT_EQ(leaver.Connect("127.0.0.1", early.Port()), "");
    }
    EXPECT_EQ(early.Mismatch(), "expected \"LOGOUT\", got \"(no command: the client closed or went silent)\"");
}

TEST_F(ImapScripted, TakesTheClientsNextConnection)
{
    // Accept lets the script go on after the BYE with a second connection on the same port.
    server.Greet(kGreeting).Expect("IDLE", {"+ idling"}).Bye("Server shutting down.").Accept().Greet(kGreeting)
        .Expect("NOOP", {"$ OK done"});
    Greeted();
    ASSERT_EQ(client.Send("a1 IDLE\r\n"), "");
    ImapTestClient::Received received;
    ASSERT_EQ(client.ReadResponse(received), "");
    ASSERT_EQ(client.ReadResponse(received), "");
    EXPECT_EQ(received.response.status, Status::Bye);

    ImapTestClient again;
    ASSERT_EQ(again.Connect("127.0.0.1", server.Port()), "");
    ASSERT_EQ(again.ReadResponse(received), "");
    Responses r;
    ASSERT_EQ(again.Run(Command("b1", "NOOP"), r), "");
    EXPECT_EQ(r.back().response.tag, "b1");
    EXPECT_EQ(server.Mismatch(), "");
    // One list covers both connections, in the order the commands came.
    EXPECT_EQ(server.Commands(), (std::vector<std::string>{"a1 IDLE", "b1 NOOP"}));
}

}  // namespace
