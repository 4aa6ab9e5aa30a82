// The command-and-reply engine on its own: commands that cannot go out as one line, the
// close after any failure, a protocol's shape of reply (tagged lines with literals, as
// IMAP has them), and the kind of every way a conversation fails.
#include "mail/Conversation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "fakes/PrintFailureKind.h"
#include "mail/Security.h"
#include "mail/imap/Command.h"
#include "mail/imap/Response.h"
#include "mail/imap/ResponseAssembler.h"
#include "servers/ScriptedServer.h"

namespace {

// One line a reply, as POP3 has it.
class OneLine final : public CReplyShape {
public:
    // The first line is the whole reply, so Take never asks for another line or a literal, and the
    // base class's LiteralSize and TakeLiteral can stay as they are.
    Next Take(const std::string& line) override
    {
        // Assigned rather than appended, so one OneLine can serve several ReadReply calls in turn
        // and holds just the newest line. ARefusedReplyKeepsItsTextAndTheConversation relies on
        // that.
        m_line = line;
        return Next::Complete;
    }
    std::string Text() const override { return m_line; }

private:
    std::string m_line;
};

// A reply as IMAP has it: untagged lines up to the one tagged "a1", or a continuation
// "+". A line that ends in {n} is followed by a literal of n bytes, which the shape takes
// up to `most`. Its text: the lines joined by "|", each literal in brackets where it came.
class Tagged final : public CReplyShape {
public:
    // The bound is inclusive: with the default, a literal of 1024 bytes is taken and one of 1025
    // is answered with TooLarge.
    explicit Tagged(std::size_t most = 1024) : m_most(most) {}

    // The text gathers from call to call and nothing clears it, so one object serves one reply. A
    // test that reads a second reply makes a second Tagged.
    Next Take(const std::string& line) override
    {
        // What follows a literal still belongs to the line the literal interrupted, so after a
        // closing bracket no bar is put in: "{12}", then "[...]", then ")" run together, and the
        // next line starts with "|".
        m_text += (m_text.empty() || m_text.back() == ']' ? "" : "|") + line;
        const std::size_t open = line.rfind('{');
        // A brace was found, so the line is not empty and back() is valid. stoul reads the digits
        // and stops at the closing brace, so "{12}" gives 12; it throws when no number follows the
        // brace, so scripted lines must have one there.
        if (open != std::string::npos && line.back() == '}') {
            m_literal = std::stoul(line.substr(open + 1));
            // The size is judged before a byte of the literal is read: {99999} against a bound of
            // 1024 gives TooLarge at once. The size stays in m_literal, where LiteralSize hands it
            // to the engine.
            return m_literal > m_most ? Next::TooLarge : Next::Literal;
        }
        // Comparing from position 0 is valid for short and even empty lines: they simply do not
        // match and count as untagged. The blank in "a1 " keeps a longer tag such as "a10" from
        // ending the reply.
        return line.compare(0, 3, "a1 ") == 0 || line.compare(0, 1, "+") == 0 ? Next::Complete : Next::Line;
    }
    std::size_t LiteralSize() const override { return m_literal; }
    Next TakeLiteral(std::string bytes) override
    {
        // Line, not Complete: a literal stands inside a line, so the remainder of that line is
        // still to come, even if it is just ")".
        m_text += "[" + bytes + "]";
        return Next::Line;
    }
    std::string Text() const override { return m_text; }

private:
    std::size_t m_most;
    std::size_t m_literal = 0;
    std::string m_text;
};

// A scripted server on the loopback address and one conversation with it. A test queues the
// server's steps, calls Connect, talks, and may end with Sent to compare what went over the wire.
class ConversationTest : public ::testing::Test {
protected:
    // Bounds the waits, so that a script that gets out of step fails its test instead of hanging
    // it. A test that needs a shorter wait sets its own after Connect.
    ConversationTest() { talk.SetTimeout(2000); }

    // The tests queue their script before this call, because it starts the server. Start also
    // comes before Port is asked for, since the client needs the port of the running server.
    bool Connect()
    {
        server.Start();
        return talk.Connect({"127.0.0.1", ""}, server.Port(), SECURITY_NONE, "");
    }
    // Everything the client sent, once the conversation has let go of the connection.
    std::string Sent()
    {
        // Closing makes this the end of the conversation, so Sent belongs in the last check of a
        // test.
        talk.Close();
        return server.Received();
    }

    // Members are destroyed in reverse order, so the conversation declared below goes first and
    // the server outlives its client. Swapping the two would turn that round.
    ScriptedServer server;
    CConversation talk{platform::CreateTcpConnection(), nullptr, CLineReader::LineEnd::CrLf};
};

// The refused commands share one connection with a final good one. Because Sent is compared with
// that good command alone, a single byte leaked by an earlier case would show up in front of it.
TEST_F(ConversationTest, ACommandThatCannotGoOutAsOneLineIsRefusedAndNothingOfItIsSent)
{
    // The expected texts name "USER", the name given to Send, and not the command itself, so the
    // argument does not get into the message. The last command is 5 + (SESSION_MAX_COMMAND - 4)
    // bytes, one more than the limit.
    const struct {
        const char* what;
        std::string command;
        std::string text;
    } cases[] = {
        {"a line break in an argument", "USER me\r\nDELE 1", "sending command USER is failed: it holds a line break"},
        {"a lone line feed", "USER me\nDELE 1", "sending command USER is failed: it holds a line break"},
        {"a lone carriage return", "USER me\rDELE 1", "sending command USER is failed: it holds a line break"},
        {"a line end at the end", "USER me\r\n", "sending command USER is failed: it holds a line break"},
        {"longer than the buffer takes", "USER " + std::string(SESSION_MAX_COMMAND - 4, 'u'),
         "sending command USER is failed: longer than 4093 bytes"},
    };
    // One line is enough for the script, since just the last command is meant to reach the server.
    server.ReadLine();
    ASSERT_TRUE(Connect()) << talk.Text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(talk.Send(c.command, "USER"));
        EXPECT_EQ(talk.Text(), c.text);
        // BadArgument marks a fault of the caller. Unlike the failed waits further down, it leaves
        // the connection open, because the server has seen nothing of the command.
        EXPECT_EQ(talk.Kind(), FailureKind::BadArgument);
        EXPECT_TRUE(talk.IsOpen()) << "nothing was sent: the conversation is still in step";
    }
    // The other side of the bound: 5 + (SESSION_MAX_COMMAND - 5) is exactly SESSION_MAX_COMMAND
    // bytes and goes out. The line end that Send adds is not counted in the limit.
    ASSERT_TRUE(talk.Send("USER " + std::string(SESSION_MAX_COMMAND - 5, 'u'), "USER"));
    EXPECT_EQ(Sent(), "USER " + std::string(SESSION_MAX_COMMAND - 5, 'u') + "\r\n");
}

// A reply that comes after the time-out must not answer the next command: the engine has
// closed the connection, and the next command fails unsent, naming only the verb of a
// command that carries a secret.
TEST_F(ConversationTest, AFailedWaitClosesTheConnectionSoALateReplyAnswersNothing)
{
    // The pause of 400 outlasts the time-out of 150 set below, so "+OK late" is sent after the
    // client gave up. The second ReadLine and "+OK" are there for a next command, which must not
    // come.
    server.ReadLine().Pause(400).Send("+OK late\r\n").ReadLine().Send("+OK\r\n");
    ASSERT_TRUE(Connect());
    // Set after Connect, so that connecting still has the fixture's longer time-out and just the
    // wait for the reply is short.
    talk.SetTimeout(150);
    ASSERT_TRUE(talk.Send("NOOP", "NOOP"));
    OneLine reply;
    EXPECT_FALSE(talk.ReadReply(reply));
    EXPECT_EQ(talk.Kind(), FailureKind::TimedOut);
    // The number is taken from the platform, as the time-out error differs between systems while
    // the wording around it stays the same.
    EXPECT_EQ(talk.Text(), "recv() is failed with WinSock error #" + std::to_string(platform::TimedOutErrorNumber()));
    EXPECT_FALSE(talk.IsOpen());

    // The last argument marks the command as carrying a secret. It fails as NoConnection rather
    // than TimedOut: the kind describes this call, not the earlier failure that closed the
    // connection.
    EXPECT_FALSE(talk.Send("PASS s3cr3t", "PASS", true));
    EXPECT_EQ(talk.Kind(), FailureKind::NoConnection);
    // rfind with position 0 looks at the start of the text alone, which makes it a "starts with"
    // check. The error number after it is left open.
    EXPECT_EQ(talk.Text().rfind("sending command PASS is failed with WinSock error #", 0), 0u) << talk.Text();
    EXPECT_EQ(talk.Text().find("s3cr3t"), std::string::npos);
    EXPECT_EQ(Sent(), "NOOP\r\n");
}

// A refusal is the protocol's word on a whole reply: the conversation goes on.
TEST_F(ConversationTest, ARefusedReplyKeepsItsTextAndTheConversation)
{
    server.ReadLine().Send("-ERR no\r\n").ReadLine().Send("+OK yes\r\n");
    ASSERT_TRUE(Connect());
    OneLine reply;
    // The && keeps ReadReply from waiting for an answer to a command that was not sent.
    ASSERT_TRUE(talk.Send("STAT", "STAT") && talk.ReadReply(reply));
    EXPECT_EQ(talk.Kind(), FailureKind::None);
    // The engine has no view on "-ERR": after the read the kind is still None, and the protocol's
    // code calls Refuse once it has judged the reply. Refuse returns false, so that a caller can
    // return its result directly, and it leaves the reply's text in place.
    EXPECT_FALSE(talk.Refuse(FailureKind::Refused));
    EXPECT_EQ(talk.Text(), "-ERR no");
    EXPECT_EQ(talk.Kind(), FailureKind::Refused);
    // A new good reply replaces both the text and the Refused kind, so a refusal does not stick to
    // later commands.
    ASSERT_TRUE(talk.Send("STAT", "STAT") && talk.ReadReply(reply)) << talk.Text();
    EXPECT_EQ(talk.Text(), "+OK yes");
    EXPECT_EQ(talk.Kind(), FailureKind::None);
}

// How the network splits a tagged reply changes nothing: its untagged lines, a literal
// (with line ends of its own) in the middle of a line, the tagged completion; what comes
// after it (a continuation) is the next reply.
TEST(ConversationShapes, ATaggedReplyWithALiteralIsReadWholeHoweverItArrives)
{
    // The literal is 12 bytes: "Subject: x" is 10 and its line end 2. That line end must not be
    // taken for the end of a line of the reply, which is why the expected text shows it inside the
    // brackets.
    const std::string bytes = "* 1 FETCH (BODY[HEADER] {12}\r\nSubject: x\r\n)\r\n* 2 EXISTS\r\na1 OK done\r\n+ go on\r\n";
    const std::string text = "* 1 FETCH (BODY[HEADER] {12}[Subject: x\r\n])|* 2 EXISTS|a1 OK done";
    for (const char* how : {"in one send", "a byte at a time", "split in the literal"}) {
        SCOPED_TRACE(how);
        ScriptedServer server;
        // The server waits for the command first, so the reply cannot arrive before it was asked
        // for.
        server.ReadLine();
        // The last way cuts at byte 36. The first line takes 28 bytes and its line end 2, so the
        // literal starts at 30 and the cut falls after its first six bytes, "Subjec".
        if (std::string(how) == "in one send")
            server.Send(bytes);
        else if (std::string(how) == "a byte at a time")
            server.SendEachByte(bytes);
        else
            server.Send(bytes.substr(0, 36)).Pause(30).Send(bytes.substr(36));
        server.Start();
        CConversation talk(platform::CreateTcpConnection(), nullptr, CLineReader::LineEnd::CrLf);
        talk.SetTimeout(3000);
        ASSERT_TRUE(talk.Connect({"127.0.0.1", ""}, server.Port(), SECURITY_NONE, ""));
        ASSERT_TRUE(talk.Send("a1 FETCH 1 BODY.PEEK[HEADER]", "FETCH"));
        Tagged reply;
        ASSERT_TRUE(talk.ReadReply(reply)) << talk.Text();
        EXPECT_EQ(talk.Text(), text);
        // No command is sent before this read. In the first case the bytes of "+ go on" may
        // already have come in with the first reply, so the engine has to keep what it received
        // past the tagged line.
        Tagged continuation;
        ASSERT_TRUE(talk.ReadReply(continuation)) << talk.Text();
        EXPECT_EQ(talk.Text(), "+ go on");
    }
}

// Both failures happen after the line that announces the literal, and both must close the
// connection: the bytes still due would otherwise be read as lines of the next reply.
TEST(ConversationShapes, ALiteralBeyondTheShapesBoundOrCutShortEndsTheConversation)
{
    // {99999} exceeds the default bound of 1024 and is refused from its size alone. {20} is within
    // it, but 9 bytes come before the close. In both cases TakeLiteral is not reached, so the text
    // is the announcing line without brackets.
    const struct {
        const char* what;
        std::string bytes;  // then the server closes
        FailureKind kind;
        std::string text;
    } cases[] = {
        {"larger than the shape takes", "* 1 FETCH (BODY[] {99999}\r\n" + std::string(2000, 'x'), FailureKind::TooLarge,
         "* 1 FETCH (BODY[] {99999}"},
        {"cut short by a close", "* 1 FETCH (BODY[] {20}\r\nonly this", FailureKind::ConnectionLost,
         "* 1 FETCH (BODY[] {20}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server;
        server.Send(c.bytes).Pause(50);
        server.Start();
        CConversation talk(platform::CreateTcpConnection(), nullptr, CLineReader::LineEnd::CrLf);
        talk.SetTimeout(3000);
        ASSERT_TRUE(talk.Connect({"127.0.0.1", ""}, server.Port(), SECURITY_NONE, ""));
        Tagged reply;
        EXPECT_FALSE(talk.ReadReply(reply));
        EXPECT_EQ(talk.Kind(), c.kind);
        EXPECT_EQ(talk.Text(), c.text);
        EXPECT_FALSE(talk.IsOpen());
    }
}

// The IMAP response assembler as a shape of reply: an IMAP command's reply is its
// untagged responses up to the one tagged with its tag, or a continuation request; the
// greeting is one response. Each response's text is kept for imap::ParseResponse.
class ImapReply final : public CReplyShape {
public:
    // An empty tag means that the first response completes the reply, whatever its kind, which is
    // what the greeting needs.
    explicit ImapReply(std::string tag = {}) : m_tag(std::move(tag)) {}

    // Lines and literals both go to the assembler, and Step turns its answer into the engine's.
    // The assembler joins the parts of one response; this class decides which response is the last
    // of the reply.
    Next Take(const std::string& line) override { return Step(m_response.AddLine(line)); }
    std::size_t LiteralSize() const override { return m_response.LiteralLeft(); }
    Next TakeLiteral(std::string bytes) override { return Step(m_response.AddLiteral(bytes)); }
    // The newest response, so after a whole reply it is the tagged completion or the continuation:
    // "a2 OK done" in the test below, not the FETCH before it.
    std::string Text() const override { return m_texts.empty() ? std::string() : m_texts.back(); }

    // The responses, each read by imap::ParseResponse.
    std::vector<imap::Response> Parsed() const
    {
        // Sized beforehand, so responses[i] belongs to m_texts[i] even when one does not parse.
        // EXPECT_TRUE reports such a response and lets the loop go on.
        std::vector<imap::Response> responses(m_texts.size());
        std::string error;
        for (std::size_t i = 0; i < m_texts.size(); ++i)
            EXPECT_TRUE(imap::ParseResponse(m_texts[i], responses[i], error)) << error;
        return responses;
    }

private:
    // Called after each line or literal. While the response is incomplete, the assembler's answer
    // is passed on unchanged; once it is complete, the text is stored and parsed to see whether
    // the reply ends here.
    Next Step(imap::ResponseAssembler::Next next)
    {
        switch (next) {
        case imap::ResponseAssembler::Next::Line:
            return Next::Line;
        case imap::ResponseAssembler::Next::Literal:
            return Next::Literal;
        case imap::ResponseAssembler::Next::TooLarge:
            return Next::TooLarge;
        case imap::ResponseAssembler::Next::Complete:
            break;
        }
        // Stored as a string of its own before Clear, which empties the assembler for the next
        // response.
        m_texts.emplace_back(m_response.Text());
        m_response.Clear();
        imap::Response response;
        std::string error;
        const bool read = imap::ParseResponse(m_texts.back(), response, error);
        // A response that cannot be parsed also ends the reply, for its tag is unknown and waiting
        // for another could run into the time-out. A tagged response with a different tag does not
        // end it.
        const bool last = m_tag.empty() || !read || response.kind == imap::Kind::Continuation ||
                          (response.kind == imap::Kind::Tagged && response.tag == m_tag);
        return last ? Next::Complete : Next::Line;
    }

    std::string m_tag;
    imap::ResponseAssembler m_response{64 * 1024, 256 * 1024};
    std::vector<std::string> m_texts;
};

// An IMAP conversation over the engine: a login whose UTF-8 user name and password go
// as literals, each piece after the server's continuation request, and a FETCH whose
// answer holds a literal; every reply read whole through the response assembler.
TEST(ConversationShapes, AnImapConversationGoesOverTheEngine)
{
    // The name is 8 bytes and the password 12, none of them ASCII, so neither can go as a plain
    // quoted string. Two literals cut the command into the three pieces expected below.
    const std::string user = "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82";
    const std::string pass = "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c";
    ScriptedServer server;
    server.Send("* OK [CAPABILITY IMAP4rev1] ready\r\n")
        .ReadLine().Send("+ go on\r\n").ReadLine().Send("+ go on\r\n").ReadLine().Send("a1 OK logged in\r\n")
        .ReadLine().SendEachByte("* 1 FETCH (UID 7 BODY[HEADER] {12}\r\nSubject: x\r\n)\r\n* 2 EXISTS\r\na2 OK done\r\n");
    server.Start();
    CConversation talk(platform::CreateTcpConnection(), nullptr, CLineReader::LineEnd::CrLf);
    talk.SetTimeout(3000);
    ASSERT_TRUE(talk.Connect({"127.0.0.1", ""}, server.Port(), SECURITY_NONE, ""));
    ImapReply greeting;
    ASSERT_TRUE(talk.ReadReply(greeting)) << talk.Text();
    EXPECT_EQ(greeting.Parsed().at(0).status, imap::Status::Ok);

    imap::Command login("a1", "LOGIN");
    ASSERT_TRUE(login.AddString(user) && login.AddString(pass));
    const std::vector<std::string> pieces = login.Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // SendBytes and not Send: the pieces bring their own line ends, which Send refuses.
        ASSERT_TRUE(talk.SendBytes(pieces[i].data(), pieces[i].size(), "LOGIN")) << talk.Text();
        ImapReply reply("a1");
        ASSERT_TRUE(talk.ReadReply(reply)) << talk.Text();
        // With three pieces, the replies to i = 0 and 1 are continuation requests, and the one to
        // i = 2 is the tagged completion of the login.
        EXPECT_EQ(reply.Parsed().back().kind, i + 1 < pieces.size() ? imap::Kind::Continuation : imap::Kind::Tagged);
    }

    ASSERT_TRUE(talk.Send("a2 UID FETCH 7 (UID BODY.PEEK[HEADER])", "UID FETCH"));
    ImapReply fetched("a2");
    ASSERT_TRUE(talk.ReadReply(fetched)) << talk.Text();
    const std::vector<imap::Response> responses = fetched.Parsed();
    // FETCH, EXISTS and the tagged OK. This and the next checks are ASSERTs because the lines
    // after them index the vector and follow the pointer from Body.
    ASSERT_EQ(responses.size(), 3u);
    ASSERT_EQ(responses[0].data, imap::Response::Data::Fetch);
    EXPECT_EQ(responses[0].fetch.uid, 7u);
    ASSERT_NE(responses[0].fetch.Body("HEADER"), nullptr);
    EXPECT_EQ(responses[0].fetch.Body("HEADER")->content.View(), "Subject: x\r\n");
    EXPECT_EQ(responses[1].data, imap::Response::Data::Exists);
    EXPECT_EQ(responses[2].status, imap::Status::Ok);
    EXPECT_EQ(talk.Text(), "a2 OK done");
    talk.Close();
    // Compared byte for byte: the pieces went out as they were, and Send added the line end to the
    // last command.
    EXPECT_EQ(server.Received(), pieces[0] + pieces[1] + pieces[2] + "a2 UID FETCH 7 (UID BODY.PEEK[HEADER])\r\n");
}

// A stream whose connect ends as told, with the error number given.
class EndsAs final : public platform::Connection {
public:
    EndsAs(platform::ConnectResult result, int error, std::string failure = {})
        : m_result(result), m_error(error), m_failure(std::move(failure))
    {
    }
    platform::ConnectResult Connect(const std::string&, std::uint16_t, int) override { return m_result; }
    bool SendAll(const char*, std::size_t, int) override { return false; }
    long Receive(char*, std::size_t, int) override { return -1; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    int LastError() const override { return m_error; }
    // Derived from the error number, so giving the platform's time-out number is enough to make
    // NotConnected a time-out.
    platform::FailureCause LastFailureCause() const override { return platform::FailureCauseOf(m_error); }
    std::string FailureText() const override { return m_failure; }

private:
    platform::ConnectResult m_result;
    int m_error;
    std::string m_failure;
};

TEST(ConversationKinds, EveryWayAConnectFailsHasItsKind)
{
    const int timedOut = platform::TimedOutErrorNumber();
    const struct {
        const char* what;
        // A function rather than a stream, because the conversation takes ownership and a
        // unique_ptr cannot be moved out of a const table.
        std::function<std::unique_ptr<platform::Connection>()> stream;
        unsigned security;
        FailureKind kind;
        std::string text;
    } cases[] = {
        {"a name that does not resolve", [] { return std::make_unique<EndsAs>(platform::ConnectResult::NotResolved, 11001); },
         SECURITY_NONE, FailureKind::Resolve, "gethostbyname(\"mail.example\") failed with error 11001"},
        {"a refused connection", [] { return std::make_unique<EndsAs>(platform::ConnectResult::NotConnected, 10061); },
         SECURITY_NONE, FailureKind::Connect, "connect() failed with error 10061!"},
        {"a connection that took too long",
         [timedOut] { return std::make_unique<EndsAs>(platform::ConnectResult::NotConnected, timedOut); }, SECURITY_NONE,
         FailureKind::TimedOut, "connect() failed with error " + std::to_string(timedOut) + "!"},
        {"a refused certificate",
         [] { return std::make_unique<EndsAs>(platform::ConnectResult::NotSecured, 0, "TLS failed: expired"); },
         SECURITY_NONE, FailureKind::Tls, "TLS failed: expired"},
        {"TLS asked for without an encrypted stream",
         [] { return std::make_unique<EndsAs>(platform::ConnectResult::Connected, 0); }, SECURITY_TLS, FailureKind::Tls,
         NO_TLS_TEXT},
        {"a security setting outside its values",
         [] { return std::make_unique<EndsAs>(platform::ConnectResult::Connected, 0); }, 3, FailureKind::BadSetting,
         UnknownSecurityText(3)},
        {"no connection to talk through", [] { return nullptr; }, SECURITY_NONE, FailureKind::NoConnection,
         NO_CONNECTION_TEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CConversation talk(c.stream(), nullptr, CLineReader::LineEnd::CrLf);
        // The last argument is put at the end of the connect error, as in "connect() failed with
        // error 10061!". The other expected texts do not carry it.
        EXPECT_FALSE(talk.Connect({"mail.example", ""}, 110, c.security, "!"));
        EXPECT_EQ(talk.Kind(), c.kind);
        EXPECT_EQ(talk.Text(), c.text);
    }
}

TEST(ConversationKinds, EveryWayAReplyFailsHasItsKind)
{
    const std::string timedOut = "recv() is failed with WinSock error #" + std::to_string(platform::TimedOutErrorNumber());
    const struct {
        const char* what;
        std::function<void(ScriptedServer&)> script;
        bool cancel;  // another thread aborts the wait
        FailureKind kind;
        std::string text;  // its start
    } cases[] = {
        {"a silent server", [](ScriptedServer& s) { s.Stall(); }, false, FailureKind::TimedOut, timedOut},
        {"a close in the middle of the line", [](ScriptedServer& s) { s.Send("+OK hal"); }, false,
         FailureKind::ConnectionLost, "+OK hal"},
        {"a close before the line", [](ScriptedServer& s) { s.Close(); }, false, FailureKind::ConnectionLost, ""},
        {"a wait cancelled", [](ScriptedServer& s) { s.Stall(); }, true, FailureKind::Cancelled, "recv() is failed with"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server;
        c.script(server);
        server.Start();
        auto stream = platform::CreateTcpConnection();
        // Taken before the move, after which stream is null. The other thread needs it to reach
        // the connection that the conversation then owns.
        platform::Connection* abortable = stream.get();
        CConversation talk(std::move(stream), nullptr, CLineReader::LineEnd::CrLf);
        // The cancelled case waits up to 10000 and is aborted after 100 ms, so a time-out cannot
        // be mistaken for the cancel. The other cases use a short wait to keep the test quick.
        talk.SetTimeout(c.cancel ? 10000 : 200);
        ASSERT_TRUE(talk.Connect({"127.0.0.1", ""}, server.Port(), SECURITY_NONE, ""));
        // Started after the last ASSERT: a failed ASSERT returns from the test, and destroying a
        // thread that was not joined would end the whole program. Where nothing is cancelled the
        // thread ends at once, so join needs no condition.
        std::thread canceller([&] {
            if (c.cancel) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                abortable->Abort();
            }
        });
        OneLine reply;
        EXPECT_FALSE(talk.ReadReply(reply));
        canceller.join();
        EXPECT_EQ(talk.Kind(), c.kind);
        EXPECT_EQ(talk.Text().rfind(c.text, 0), 0u) << talk.Text();
        EXPECT_FALSE(talk.IsOpen());
    }
}

}  // namespace
