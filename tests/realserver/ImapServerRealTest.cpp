// The IMAP response reader and command forms against the real Dovecot of the imap set,
// and the set's own tools (delivery, flags, kicks, folders), which later tests rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "mail/imap/Command.h"
#include "mail/imap/Response.h"
#include "servers/ImapServer.h"
#include "servers/ImapTestClient.h"
#include "servers/Maildir.h"
#include "servers/ServerVariables.h"

namespace {

using imap::Command;
using imap::Kind;
using imap::Status;
using Data = imap::Response::Data;
using Code = imap::ResponseCode::Name;
using Responses = std::vector<ImapTestClient::Received>;

// Gives the first match in arrival order, or null when the server sent none, so callers test the
// result before reading through it. The pointer leads into the vector itself: it holds only until
// the next command refills that vector.
const imap::Response* Find(const Responses& responses, Data data)
{
    for (const auto& received : responses)
        if (received.response.data == data)
            return &received.response;
    return nullptr;
}

// Looks at untagged and tagged responses alike, because a code such as UIDVALIDITY rides in the
// brackets of a status response and is no data item of its own. The pointer has the same short
// life as that of Find.
const imap::Response* FindCode(const Responses& responses, Code code)
{
    for (const auto& received : responses)
        if (received.response.code.name == code)
            return &received.response;
    return nullptr;
}

// The body starts with a dot so that a delivery path that mishandles dot-stuffing would change it;
// the last test searches the stored files for these very lines.
std::string Message(const std::string& subject)
{
    return "From: Sender <sender@mail.test>\r\nTo: box@mail.test\r\nSubject: " + subject +
           "\r\n\r\n.A line that begins with a dot.\r\nThe end.\r\n";
}

class ImapServerReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test sees a server that was
        // not filled in.
        if (const std::string missing = WhyNoServers("IMAP"); !missing.empty())
            GTEST_SKIP() << missing;
        server = ImapServer::FromVariables();
    }

    // Connects on the plain port, reads the greeting and logs in.
    void LogIn(ImapTestClient& client, const std::string& user, const std::string& pass,
               imap::LiteralPlus literalPlus = imap::LiteralPlus::None)
    {
        ASSERT_EQ(client.Connect(server.host, server.port), "");
        ImapTestClient::Received greeting;
        // The greeting comes unasked and has to be read first; otherwise it would be taken for the
        // first response to LOGIN.
        ASSERT_EQ(client.ReadResponse(greeting), "");
        ASSERT_EQ(greeting.response.status, Status::Ok);
        // AddString picks the form each string needs, and literalPlus decides whether a literal
        // may be sent without waiting for the server's go-ahead.
        Command login("l1", "LOGIN", literalPlus);
        ASSERT_TRUE(login.AddString(user) && login.AddString(pass));
        Responses responses;
        ASSERT_EQ(client.Run(login, responses), "");
        // The tagged completion ends a command, so the last response is the one that carries its
        // verdict.
        ASSERT_EQ(responses.back().response.status, Status::Ok) << *responses.back().text;
    }

    // Sends the arguments just as written, with no quoting, so it suits only text that is already
    // valid IMAP; strings that may need quoting or a literal go through AddString or AddMailbox
    // instead. A failed assertion leaves this helper, not the calling test.
    void Run(ImapTestClient& client, const std::string& tag, const std::string& command, const std::string& arguments,
             Responses& responses)
    {
        Command c(tag, command);
        // NOOP and UNSELECT take no arguments: for them the command is sent as its bare name.
        if (!arguments.empty()) {
            ASSERT_TRUE(c.AddText(arguments));
        }
        ASSERT_EQ(client.Run(c, responses), "");
        ASSERT_EQ(responses.back().response.status, Status::Ok) << *responses.back().text;
    }

    ImapServer server;
};

// One connection walks through greeting, login, EXAMINE, searches, STATUS, fetches and LOGOUT; the
// order matters, since the UID commands need an open mailbox. The fixture user's mailbox is only
// read, which keeps the fixed counts and UIDs below true for the next run.
TEST_F(ImapServerReal, ReadsTheWatchersSessionAsDovecotSpeaksIt)
{
    ImapTestClient client;
    ASSERT_EQ(client.Connect(server.host, server.port), "");
    ImapTestClient::Received greeting;
    ASSERT_EQ(client.ReadResponse(greeting), "");
    EXPECT_EQ(greeting.response.kind, Kind::Untagged);
    // The capabilities come inside the greeting's own code, so they are known without a CAPABILITY
    // command.
    EXPECT_EQ(greeting.response.code.name, Code::Capability);
    for (const char* capability : {"IMAP4rev1", "STARTTLS", "LITERAL+", "IDLE", "AUTH=PLAIN"})
        EXPECT_TRUE(imap::HasAtom(greeting.response.code.atoms, capability)) << capability;

    Responses r;
    Command login("a1", "LOGIN", imap::LiteralPlus::Any);
    ASSERT_TRUE(login.AddString(server.user) && login.AddString(server.pass));
    ASSERT_EQ(client.Run(login, r), "");
    EXPECT_EQ(r.back().response.tag, "a1");
    EXPECT_EQ(r.back().response.code.name, Code::Capability);
    // The list given after login stands in place of the one in the greeting; the search with
    // RETURN below depends on ESEARCH.
    EXPECT_TRUE(imap::HasAtom(r.back().response.code.atoms, "ESEARCH"));

    Command examine("a2", "EXAMINE");
    ASSERT_TRUE(examine.AddMailbox("INBOX"));
    ASSERT_EQ(client.Run(examine, r), "");
    EXPECT_EQ(r.back().response.code.name, Code::ReadOnly);
    ASSERT_NE(Find(r, Data::Exists), nullptr);
    // Four messages with UIDs 1 to 4 and none ever removed: EXISTS is 4 and the next UID is 5.
    EXPECT_EQ(Find(r, Data::Exists)->number, 4u);
    ASSERT_NE(Find(r, Data::Flags), nullptr);
    EXPECT_TRUE(imap::HasAtom(Find(r, Data::Flags)->atoms, "\\Seen"));
    ASSERT_NE(FindCode(r, Code::UidValidity), nullptr);
    // The value depends on when the mailbox was made, so the test asks only that it is not zero,
    // which the protocol forbids.
    EXPECT_GT(FindCode(r, Code::UidValidity)->code.number, 0u);
    ASSERT_NE(FindCode(r, Code::UidNext), nullptr);
    EXPECT_EQ(FindCode(r, Code::UidNext)->code.number, 5u);

    Run(client, "a3", "UID SEARCH", "UID 1:*", r);
    ASSERT_NE(Find(r, Data::Search), nullptr);
    EXPECT_EQ(Find(r, Data::Search)->numbers, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    // RETURN turns the answer from a SEARCH list into one ESEARCH response. From UID 2 on there
    // are 2, 3 and 4: a count of 3 and the single range 2 to 4. Being untagged, the response names
    // the command it answers in its own tag field.
    Run(client, "a4", "UID SEARCH", "RETURN (ALL COUNT) UID 2:*", r);
    ASSERT_NE(Find(r, Data::Esearch), nullptr);
    EXPECT_EQ(Find(r, Data::Esearch)->esearch.tag, "a4");
    EXPECT_TRUE(Find(r, Data::Esearch)->esearch.uid);
    EXPECT_EQ(Find(r, Data::Esearch)->esearch.count, 3u);
    EXPECT_EQ(Find(r, Data::Esearch)->esearch.all, (std::vector<imap::NumberRange>{{2, 4}}));

    // STATUS asks about a folder that is not the open one; INBOX stays selected for the fetches
    // that follow. One message in Work makes its next UID 2.
    Command status("a5", "STATUS");
    ASSERT_TRUE(status.AddMailbox("Work") && status.AddText("(MESSAGES UIDNEXT UIDVALIDITY)"));
    ASSERT_EQ(client.Run(status, r), "");
    ASSERT_NE(Find(r, Data::Status), nullptr);
    EXPECT_EQ(Find(r, Data::Status)->mailbox.mailbox, "Work");
    EXPECT_EQ(Find(r, Data::Status)->mailbox.messages, 1u);
    EXPECT_EQ(Find(r, Data::Status)->mailbox.uidNext, 2u);

    // Every message whole, byte for byte as the maildir holds it, in UID order (the
    // order of the file names the server found them by).
    std::vector<std::string> files;
    // Only paths that start with "cur/" count, which leaves out files elsewhere in the maildir,
    // such as those under "new/".
    for (const auto& [path, bytes] : MaildirFiles(server.maildir))
        if (path.compare(0, 4, "cur/") == 0)
            files.push_back(bytes);
    ASSERT_EQ(files.size(), 4u);
    Run(client, "a6", "UID FETCH", "1:* (UID FLAGS RFC822.SIZE BODY.PEEK[])", r);
    // Four FETCH responses and the tagged completion. An unexpected extra response would shift the
    // indexes used below, hence the assertion.
    ASSERT_EQ(r.size(), 5u);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const imap::Fetch& fetch = r[i].response.fetch;
        // The index starts at 0 and UIDs at 1, so r[0] must hold UID 1.
        EXPECT_EQ(fetch.uid, i + 1);
        ASSERT_NE(fetch.Body(""), nullptr);
        EXPECT_EQ(fetch.Body("")->content.View(), files[i]) << "UID " << i + 1;
        // RFC822.SIZE counts CR LF line ends, so it can equal the file size only because these
        // files are stored with CR LF.
        EXPECT_EQ(fetch.size, files[i].size());
        // The flags are optional to tell a response without a FLAGS item from one whose list is
        // empty; here the list may be empty but must be there.
        ASSERT_TRUE(fetch.flags.has_value());
    }
    // The section is looked up under the same text that was requested. The server returns just the
    // named fields and the closing empty line, with encoded words left as they stand in the
    // message.
    Run(client, "a7", "UID FETCH", "3 (BODY.PEEK[HEADER.FIELDS (FROM SUBJECT)])", r);
    ASSERT_NE(r.front().response.fetch.Body("HEADER.FIELDS (FROM SUBJECT)"), nullptr);
    EXPECT_EQ(r.front().response.fetch.Body("HEADER.FIELDS (FROM SUBJECT)")->content.View(),
              "From: =?UTF-8?B?0JDQu9C40YHQsA==?= <alice@mail.test>\r\nSubject: =?UTF-8?B?0J/RgNC40LLQtdGC?=\r\n\r\n");

    // The server says BYE untagged before it completes LOGOUT, so the first response is the
    // farewell and the last the OK.
    ASSERT_EQ(client.Run(Command("a8", "LOGOUT"), r), "");
    EXPECT_EQ(r.front().response.status, Status::Bye);
    EXPECT_EQ(r.back().response.status, Status::Ok);

    // EXAMINE and BODY.PEEK left every flag as it was.
    std::map<std::uint32_t, std::string> flags;
    ASSERT_EQ(server.Flags(server.user, "INBOX", flags), "");
    EXPECT_EQ(flags, (std::map<std::uint32_t, std::string>{{1, ""}, {2, ""}, {3, ""}, {4, ""}}));
}

// Runs the same login with both literal kinds, then once more with a wrong password, each on a
// connection of its own.
TEST_F(ImapServerReal, LogsInAUtf8UserWithLiteralsOfEitherKind)
{
    for (const imap::LiteralPlus literalPlus : {imap::LiteralPlus::None, imap::LiteralPlus::Any}) {
        ImapTestClient client;
        ASSERT_EQ(client.Connect(server.host, server.port), "");
        ImapTestClient::Received greeting;
        ASSERT_EQ(client.ReadResponse(greeting), "");
        Command login("a1", "LOGIN", literalPlus);
        ASSERT_TRUE(login.AddString(server.utf8User) && login.AddString(server.utf8Pass));
        // A literal that must wait for the server splits the command. Two strings sent that way
        // give three pieces: up to the first literal's size, the user with the second size, and
        // the password. Without waiting all of it goes out as one piece.
        ASSERT_EQ(login.Pieces().size(), literalPlus == imap::LiteralPlus::None ? 3u : 1u);
        Responses r;
        ASSERT_EQ(client.Run(login, r), "");
        ASSERT_EQ(r.back().response.status, Status::Ok) << *r.back().text;
        const auto continuations = std::count_if(r.begin(), r.end(), [](const ImapTestClient::Received& received) {
            return received.response.kind == Kind::Continuation;
        });
        // One continuation for each break between pieces: three pieces need two, a single piece
        // none.
        EXPECT_EQ(continuations, literalPlus == imap::LiteralPlus::None ? 2 : 0);
        Run(client, "a2", "EXAMINE", "INBOX", r);
        ASSERT_NE(Find(r, Data::Exists), nullptr);
        EXPECT_EQ(Find(r, Data::Exists)->number, MaildirFiles(server.MaildirOf(server.utf8User)).size());
        // Keeps the comparison above from passing with zero on both sides, as it would if the
        // wrong maildir were read.
        EXPECT_GT(Find(r, Data::Exists)->number, 0u);
    }

    ImapTestClient client;
    ASSERT_EQ(client.Connect(server.host, server.port), "");
    ImapTestClient::Received greeting;
    ASSERT_EQ(client.ReadResponse(greeting), "");
    Command wrong("a1", "LOGIN", imap::LiteralPlus::Any);
    ASSERT_TRUE(wrong.AddString(server.utf8User) && wrong.AddString(server.utf8Pass + "x"));
    Responses r;
    ASSERT_EQ(client.Run(wrong, r), "");
    // A refused password is an ordinary NO with a code that names the cause, which lets a client
    // tell it from a server that is unavailable.
    EXPECT_EQ(r.back().response.status, Status::No);
    EXPECT_EQ(r.back().response.code.name, Code::AuthenticationFailed);
}

TEST_F(ImapServerReal, SpeaksOverStartTlsAndImplicitTls)
{
    ImapTestClient upgraded;
    ASSERT_EQ(upgraded.Connect(server.host, server.port), "");
    ImapTestClient::Received greeting;
    ASSERT_EQ(upgraded.ReadResponse(greeting), "");
    Responses r;
    ASSERT_EQ(upgraded.Run(Command("a1", "STARTTLS"), r), "");
    // The handshake may start only after this OK: until then both sides still speak plain text.
    ASSERT_EQ(r.back().response.status, Status::Ok);
    ASSERT_EQ(upgraded.StartTls(server.host, server.fingerprint), "");
    // What the server offered before the handshake no longer counts, and no second greeting
    // follows it, so the capabilities must be asked for again. STARTTLS is gone from them because
    // the line is already encrypted.
    ASSERT_EQ(upgraded.Run(Command("a2", "CAPABILITY"), r), "");
    ASSERT_NE(Find(r, Data::Capability), nullptr);
    EXPECT_FALSE(imap::HasAtom(Find(r, Data::Capability)->atoms, "STARTTLS"));
    Run(upgraded, "a3", "LOGIN", server.user + " " + server.pass, r);

    ImapTestClient implicit;
    // Here TLS comes first and the greeting is the first thing read through it, the reverse of the
    // order above.
    ASSERT_EQ(implicit.ConnectTls(server.host, server.imapsPort, server.fingerprint), "");
    ASSERT_EQ(implicit.ReadResponse(greeting), "");
    EXPECT_EQ(greeting.response.status, Status::Ok);
    EXPECT_FALSE(imap::HasAtom(greeting.response.code.atoms, "STARTTLS"));
    Run(implicit, "a1", "LOGIN", server.user + " " + server.pass, r);
}

// Uses a scratch user, whose INBOX starts empty, so that the one delivery is what changes the
// count from 0 to 1.
TEST_F(ImapServerReal, IdleTellsMailDeliveredWhileItWaitsAndKeepsTheLineAlive)
{
    const std::string user = server.ScratchUser("idle");
    ImapTestClient client;
    LogIn(client, user, server.scratchPass);
    Responses r;
    Run(client, "a2", "EXAMINE", "INBOX", r);
    EXPECT_EQ(Find(r, Data::Exists)->number, 0u);
    // Sent raw and not through Run, because the tagged reply to IDLE comes only after DONE and
    // waiting for it here would never end.
    ASSERT_EQ(client.Send("a3 IDLE\r\n"), "");
    ImapTestClient::Received received;
    ASSERT_EQ(client.ReadResponse(received), "");
    // The continuation shows that the server is idling. Mail delivered after it must be announced
    // by the server unasked, since no further command is sent.
    ASSERT_EQ(received.response.kind, Kind::Continuation);

    ASSERT_EQ(server.Deliver(user, Message("while idling")), "");
    ASSERT_EQ(client.ReadResponse(received), "");
    EXPECT_EQ(received.response.data, Data::Exists);
    EXPECT_EQ(received.response.number, 1u);

    // Nothing else happens: what comes next is the server's keepalive, within its interval.
    bool keptAlive = false;
    // Another untagged response may come before the keepalive, so up to three are read. Each read
    // waits the server's interval and two seconds more, in milliseconds: an interval of 10 would
    // give 12000.
    for (int i = 0; i < 3 && !keptAlive; ++i) {
        ASSERT_EQ(client.ReadResponse(received, (server.idleNotifySeconds + 2) * 1000), "");
        keptAlive = received.response.status == Status::Ok && received.response.text == "Still here";
    }
    EXPECT_TRUE(keptAlive);
    // DONE carries no tag; it ends the command a3, whose tagged completion may still follow other
    // untagged responses, which the loop reads past.
    ASSERT_EQ(client.Send("DONE\r\n"), "");
    do {
        ASSERT_EQ(client.ReadResponse(received), "");
    } while (received.response.kind != Kind::Tagged);
    EXPECT_EQ(received.response.tag, "a3");
    EXPECT_EQ(received.response.status, Status::Ok);
}

// Two sessions of one user show that the kick reaches both, and a session of another user shows
// that it reaches no further.
TEST_F(ImapServerReal, KickEndsEverySessionOfTheUserWithBye)
{
    const std::string user = server.ScratchUser("kick");
    ImapTestClient first, second, other;
    LogIn(first, user, server.scratchPass);
    LogIn(second, user, server.scratchPass);
    const std::string bystander = server.ScratchUser("bystander");
    LogIn(other, bystander, server.scratchPass);
    ASSERT_EQ(server.Kick(user), "");
    for (ImapTestClient* client : {&first, &second}) {
        ImapTestClient::Received bye;
        ASSERT_EQ(client->ReadResponse(bye), "");
        EXPECT_EQ(bye.response.status, Status::Bye);
        // BYE alone is not the end: the server must also close the connection.
        EXPECT_TRUE(client->ClosedWithin(ImapTestClient::kTimeoutMs));
    }
    Responses r;
    // The bystander's session still answers a command with OK, which Run asserts.
    Run(other, "a2", "NOOP", "", r);
}

// A client that remembers messages by UID relies on UIDVALIDITY to learn that the numbers have
// started anew. The folder is deleted and made again under the same name, and the server tool and
// a live session must agree on the value before and after.
TEST_F(ImapServerReal, AFolderMadeAgainHasANewUidValidity)
{
    const std::string user = server.ScratchUser("uidvalidity");
    ASSERT_EQ(server.Deliver(user, Message("filed"), "Work"), "");
    ImapServer::FolderState before, after;
    ASSERT_EQ(server.State(user, "Work", before), "");
    EXPECT_EQ(before.messages, 1u);
    EXPECT_EQ(before.uidNext, 2u);

    ImapTestClient client;
    LogIn(client, user, server.scratchPass);
    Responses r;
    Run(client, "a2", "EXAMINE", "Work", r);
    ASSERT_NE(FindCode(r, Code::UidValidity), nullptr);
    EXPECT_EQ(FindCode(r, Code::UidValidity)->code.number, before.uidValidity);
    // Closes the folder but keeps the login, so that the folder is not open while it is deleted
    // and the same session can open its successor.
    Run(client, "a3", "UNSELECT", "", r);

    ASSERT_EQ(server.DeleteFolder(user, "Work"), "");
    ASSERT_EQ(server.CreateFolder(user, "Work"), "");
    ASSERT_EQ(server.State(user, "Work", after), "");
    EXPECT_NE(after.uidValidity, before.uidValidity);
    EXPECT_EQ(after.messages, 0u);
    // The new folder counts from 1 again, so UID 1 could name a different message than before;
    // only the changed UIDVALIDITY tells the two apart.
    EXPECT_EQ(after.uidNext, 1u);
    Run(client, "a4", "EXAMINE", "Work", r);
    EXPECT_EQ(FindCode(r, Code::UidValidity)->code.number, after.uidValidity);
    EXPECT_EQ(Find(r, Data::Exists)->number, 0u);

    // Shows that the tool reports a failure as text that is not empty, without which the checks
    // against "" above would prove nothing.
    EXPECT_NE(server.DeleteFolder(user, "Nowhere"), "");
}

TEST_F(ImapServerReal, FlagsTellWhatASessionChanged)
{
    const std::string user = server.ScratchUser("flags");
    ASSERT_EQ(server.Deliver(user, Message("one")), "");
    ASSERT_EQ(server.Deliver(user, Message("two")), "");
    std::map<std::uint32_t, std::string> flags;
    ASSERT_EQ(server.Flags(user, "INBOX", flags), "");
    EXPECT_EQ(flags, (std::map<std::uint32_t, std::string>{{1, ""}, {2, ""}}));

    ImapTestClient client;
    LogIn(client, user, server.scratchPass);
    Responses r;
    // SELECT and not EXAMINE: a mailbox opened read-only would keep its flags.
    Run(client, "a2", "SELECT", "INBOX", r);
    // BODY[] without PEEK marks the message as read, which is how UID 2 gets \Seen. UID 1 is never
    // fetched and so stays without it.
    Run(client, "a3", "UID FETCH", "2 (BODY[])", r);
    // The .SILENT form spares the FETCH response that would repeat the new flags; the outcome is
    // read through the server's tool instead.
    Run(client, "a4", "UID STORE", "1 +FLAGS.SILENT (\\Flagged $Forwarded)", r);
    ASSERT_EQ(server.Flags(user, "INBOX", flags), "");
    EXPECT_EQ(flags, (std::map<std::uint32_t, std::string>{{1, "\\Flagged $Forwarded"}, {2, "\\Seen"}}));

    // Each message as it was sent, after the trace lines that delivery put before it; the
    // server stores what LMTP delivers with LF line ends.
    const auto files = MaildirFiles(server.MaildirOf(user));
    ASSERT_EQ(files.size(), 2u);
    // The first line feed ends the last header line and the second is the empty line, so the match
    // also proves that the body begins with its single dot, neither doubled nor lost.
    for (const auto& [path, bytes] : files)
        EXPECT_NE(bytes.find("\n\n.A line that begins with a dot.\nThe end.\n"), std::string::npos) << path;
}

}  // namespace
