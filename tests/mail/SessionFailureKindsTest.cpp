// Each way a mail session fails, with the kind it carries beside its text: what the
// check and the tray decide on. The texts are the ones the sessions' headers list.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "fakes/FakeTls.h"
#include "fakes/PeerElsewhere.h"
#include "fakes/PrintFailureKind.h"
#include "mail/PopSession.h"
#include "mail/SmtpSession.h"
#include "servers/ScriptedServer.h"

namespace {

// The number comes from the platform, so the expected text fits wherever the test runs, while the
// wording says WinSock throughout.
const std::string kRecvTimedOut = "recv() is failed with WinSock error #" + std::to_string(platform::TimedOutErrorNumber());

// The server's side up to a logged-in POP3 session of two messages.
ScriptedServer& PopLoggedIn(ScriptedServer& s)
{
    // The three lines read are USER, PASS and STAT. STAT's reply gives two messages of 200 bytes
    // together. The script is returned so that a case can add the reply to the next command.
    return s.Send("+OK ready\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK 2 200\r\n");
}

// What a case's steps work on. It borrows the session, which the test body owns, and the port is
// known just after the server has been made.
struct Pop {
    CPopSession& session;
    std::uint16_t port;
    bool Connect() { return session.Connect("127.0.0.1", port); }
    // A failed Connect stops the chain, so the session's kind and text are those of the step that
    // failed. The password is the string the test later looks for in the error text.
    bool LogIn() { return Connect() && session.Login("me", "s3cret"); }
};

// One failure: what the server plays, what the client does, and what the session must tell
// afterwards. With FailureKind::None the steps must succeed, and the text is then the last reply.
struct PopCase {
    const char* name;
    std::function<void(ScriptedServer&)> script;
    std::function<bool(Pop&)> act;  // the steps up to the one that fails
    FailureKind kind;
    std::string text;  // its start
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the bytes of the
// struct.
void PrintTo(const PopCase& c, std::ostream* out) { *out << c.name; }

class PopFailureKinds : public ::testing::TestWithParam<PopCase> {};

TEST_P(PopFailureKinds, AreToldBesideTheText)
{
    const PopCase& c = GetParam();
    ScriptedServer server;
    // The script is laid down before Start, so the server has its steps when the client connects.
    c.script(server);
    server.Start();
    FakeTls tls;
    // Set for each case, but it matters just where a handshake is reached, as in HandshakeFailed.
    tls.failure = "TLS failed: unknown issuer, the server's certificate is not signed by a trusted authority";
    CPopSession session(platform::CreateTcpConnection(), tls.Factory());
    // Short, so that the silent server costs 300 ms, yet well above the 20 ms gaps of
    // RetrTricklingIn.
    session.SetTimeout(300);
    Pop pop{session, server.Port()};
    EXPECT_EQ(c.act(pop), c.kind == FailureKind::None);
    EXPECT_EQ(session.GetFailureKind(), c.kind);
    // rfind from position 0 can match at the start alone, so this tests a prefix. Texts that end
    // in a system error number can thus be listed without it.
    EXPECT_EQ(session.GetError().rfind(c.text, 0), 0u) << session.GetError();
    // No failure text may give the password away, not even when PASS itself is the command that
    // could not be sent.
    EXPECT_EQ(session.GetError().find("s3cret"), std::string::npos);
}

// An -ERR to USER or PASS means LoginRefused unless a response code such as [IN-USE] or [sys/temp]
// names another cause, in either case of letters. An -ERR to STAT is plain Refused, since the
// login has passed by then. A reply that is neither +OK nor -ERR, or a +OK without the expected
// number, is Protocol. The table uses kRecvTimedOut, so it has to stay below it: globals of one
// source file are initialized from top to bottom.
const PopCase kPopCases[] = {
    {"LoggedIn", PopLoggedIn, [](Pop& p) { return p.LogIn(); }, FailureKind::None, "+OK 2 200"},
    {"GreetingRefused", [](ScriptedServer& s) { s.Send("-ERR busy\r\n"); }, [](Pop& p) { return p.Connect(); },
     FailureKind::Refused, "-ERR busy"},
    {"GreetingOfAnotherProtocol", [](ScriptedServer& s) { s.Send("* OK IMAP4rev1 ready\r\n"); },
     [](Pop& p) { return p.Connect(); }, FailureKind::Protocol, "* OK IMAP4rev1 ready"},
    {"ClosedBeforeTheGreeting", [](ScriptedServer& s) { s.Close(); }, [](Pop& p) { return p.Connect(); },
     FailureKind::ConnectionLost, ""},
    {"SilentServer", [](ScriptedServer& s) { s.Stall(); }, [](Pop& p) { return p.Connect(); }, FailureKind::TimedOut,
     kRecvTimedOut},
    {"UserRefused", [](ScriptedServer& s) { s.Send("+OK\r\n").ReadLine().Send("-ERR who\r\n"); },
     [](Pop& p) { return p.LogIn(); }, FailureKind::LoginRefused, "-ERR who"},
    {"PasswordRefused",
     [](ScriptedServer& s) { s.Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("-ERR [AUTH] Authentication failed.\r\n"); },
     [](Pop& p) { return p.LogIn(); }, FailureKind::LoginRefused, "-ERR [AUTH] Authentication failed."},
    // Response codes (RFC 2449, RFC 3206) that name a cause other than the credentials.
    {"MailboxInUse",
     [](ScriptedServer& s) { s.Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("-ERR [IN-USE] Mailbox locked\r\n"); },
     [](Pop& p) { return p.LogIn(); }, FailureKind::Refused, "-ERR [IN-USE] Mailbox locked"},
    {"LoginTooSoon",
     [](ScriptedServer& s) { s.Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("-ERR [LOGIN-DELAY] wait\r\n"); },
     [](Pop& p) { return p.LogIn(); }, FailureKind::Refused, "-ERR [LOGIN-DELAY] wait"},
    {"ServerTroubleInLowerCase",
     [](ScriptedServer& s) { s.Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("-ERR [sys/temp] later\r\n"); },
     [](Pop& p) { return p.LogIn(); }, FailureKind::Refused, "-ERR [sys/temp] later"},
    {"StatRefused",
     [](ScriptedServer& s) { s.Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("+OK\r\n").ReadLine().Send("-ERR locked\r\n"); },
     [](Pop& p) { return p.LogIn(); }, FailureKind::Refused, "-ERR locked"},
    {"ListRefused", [](ScriptedServer& s) { PopLoggedIn(s).ReadLine().Send("-ERR no such message\r\n"); },
     [](Pop& p) { return p.LogIn() && p.session.GetSize(1) > 0; }, FailureKind::Refused, "-ERR no such message"},
    {"ListWithoutASize", [](ScriptedServer& s) { PopLoggedIn(s).ReadLine().Send("+OK 1\r\n"); },
     [](Pop& p) { return p.LogIn() && p.session.GetSize(1) > 0; }, FailureKind::Protocol, "+OK 1"},
    {"UidlRefused", [](ScriptedServer& s) { PopLoggedIn(s).ReadLine().Send("-ERR UIDL not supported\r\n"); },
     [](Pop& p) {
         UidListing listing;
         return p.LogIn() && p.session.ListUniqueIds(listing);
     },
     FailureKind::Refused, "-ERR UIDL not supported"},
    {"UidlCutShort", [](ScriptedServer& s) { PopLoggedIn(s).ReadLine().Send("+OK\r\n1 a\r\n"); },
     [](Pop& p) {
         // The script ends after one entry, without the "." line. The listing must fail and not
         // pass for a mailbox of one message.
         UidListing listing;
         return p.LogIn() && p.session.ListUniqueIds(listing);
     },
     FailureKind::ConnectionLost, "The UIDL listing was cut short"},
    {"UidlLineTooLong",
     [](ScriptedServer& s) { PopLoggedIn(s).ReadLine().Send("+OK\r\n1 " + std::string(UIDL_MAX_LINE, 'i') + "\r\n.\r\n"); },
     [](Pop& p) {
         // The line is "1 " and UIDL_MAX_LINE characters, two above the limit before its line end.
         // The "." line follows, so the length is the one thing wrong.
         UidListing listing;
         return p.LogIn() && p.session.ListUniqueIds(listing);
     },
     FailureKind::TooLarge, "The UIDL listing has a line longer than"},
    {"RetrRefused", [](ScriptedServer& s) { PopLoggedIn(s).ReadLine().Send("-ERR message is locked\r\n"); },
     [](Pop& p) {
         char room[64];
         return p.LogIn() && p.session.Retrieve(1, room, sizeof room);
     },
     FailureKind::Refused, "-ERR message is locked"},
    {"RetrBeyondTheCount", PopLoggedIn,
     [](Pop& p) {
         // STAT told of two messages, and the script holds no reply to a RETR: the failure comes
         // from the count the session keeps.
         char room[64];
         return p.LogIn() && p.session.Retrieve(3, room, sizeof room);
     },
     FailureKind::NoSuchMessage, "Not exist message 3"},
    {"RetrIntoTooLittleRoom", [](ScriptedServer& s) { PopLoggedIn(s).ReadLine().Send("+OK\r\n" + std::string(100, 'm') + "\r\n.\r\n"); },
     [](Pop& p) {
         // The message is whole, but its 100 characters exceed the 64 bytes of room.
         char room[64];
         return p.LogIn() && p.session.Retrieve(1, room, sizeof room);
     },
     FailureKind::TooLarge, "Message 1 does not fit in 64 bytes"},
    {"RetrCutShort", [](ScriptedServer& s) { PopLoggedIn(s).ReadLine().Send("+OK\r\nSubject: cut\r\n"); },
     [](Pop& p) {
         // "Subject: cut" and its line end are 14 bytes and fit, so the missing end line is what
         // fails here.
         char room[64];
         return p.LogIn() && p.session.Retrieve(1, room, sizeof room);
     },
     FailureKind::ConnectionLost, "The connection closed before the end of message 1"},
    {"RetrTricklingIn",
     [](ScriptedServer& s) {
         // Twenty single bytes, 20 ms apart, take about 400 ms. Each gap is far below the 300 ms
         // timeout, so a wait for the next byte does not run out, and the least rate has to end
         // the retrieval.
         PopLoggedIn(s).ReadLine().Send("+OK\r\n").Do([](ScriptedServer& server) {
             for (int i = 0; i < 20; ++i) {
                 server.SendNow("x");
                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
             }
         });
     },
     [](Pop& p) {
         char room[256];
         // The case expects false from its steps, so a failed login returns true: it then fails
         // the test and does not pass for the slow retrieval.
         if (!p.LogIn())
             return true;
         // Over a million, which a trickle of 20 bytes cannot reach. It is set after the login,
         // right before the retrieval it is meant for.
         p.session.SetLeastRate(1 << 20);
         return p.session.Retrieve(1, room, sizeof room);
     },
     FailureKind::TimedOut, "Message 1 is not received in time"},
    {"StlsRefused", [](ScriptedServer& s) { s.Send("+OK ready\r\n").ReadLine().Send("-ERR not here\r\n"); },
     [](Pop& p) {
         // Security is set before Connect, since Connect itself sends STLS after the greeting. A
         // refused STLS fails Connect and is Refused, not Tls, as no handshake has begun.
         p.session.SetSecurity(SECURITY_STARTTLS, "");
         return p.Connect();
     },
     FailureKind::Refused, "-ERR not here"},
    {"HandshakeFailed", [](ScriptedServer& s) { s.Send("+OK ready\r\n").ReadLine().Send("+OK go\r\n").ReadLine(); },
     [](Pop& p) {
         // Here STLS is accepted, so the handshake starts and fails with the text given to
         // FakeTls. The script's last ReadLine keeps the server waiting meanwhile.
         p.session.SetSecurity(SECURITY_STARTTLS, "");
         return p.Connect();
     },
     FailureKind::Tls, "TLS failed: unknown issuer"},
    {"ASecuritySettingOutsideItsValues", [](ScriptedServer&) {},
     [](Pop& p) {
         // The script is empty, so BadSetting cannot stem from anything the server said.
         p.session.SetSecurity(9, "");
         return p.Connect();
     },
     FailureKind::BadSetting, "The security setting 9 is none of"},
    {"APasswordWithALineBreak", PopLoggedIn, [](Pop& p) { return p.Connect() && p.session.Login("me", "s3cret\r\nDELE 1"); },
     FailureKind::BadArgument, "sending command PASS is failed: it holds a line break"},
    {"ACommandAfterTheConnectionWentDown", [](ScriptedServer& s) { PopLoggedIn(s).ReadLine().Send("+OK\r\nSubject: cut\r\n"); },
     [](Pop& p) {
         // Retrieve loses the connection and returns false, so GetSize runs next and finds none.
         // The kind must be that of the later failure, NoConnection, and no longer ConnectionLost.
         char room[64];
         return p.LogIn() && (p.session.Retrieve(1, room, sizeof room) || p.session.GetSize(2) > 0);
     },
     FailureKind::NoConnection, "sending command LIST 2 is failed with WinSock error #"},
};

// The names become part of the test names, so each must be unique in its table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PopSession, PopFailureKinds, ::testing::ValuesIn(kPopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PopSessionKinds, WithoutAConnection)
{
    // A session may be made with a null connection: Connect then fails with a kind and a text of
    // its own and does not dereference it.
    CPopSession session(nullptr);
    EXPECT_FALSE(session.Connect("mail.example", 110));
    EXPECT_EQ(session.GetFailureKind(), FailureKind::NoConnection);
    EXPECT_EQ(session.GetError(), NO_CONNECTION_TEXT);
}

// ---- SMTP

const std::string kGreeting = "220 mail.test ESMTP\r\n";

struct Smtp {
    CSmtpSession& session;
    std::uint16_t port;
    bool Connect() { return session.Connect("127.0.0.1", port, "Quillbox"); }
    // The 4 is the length of "hi\r\n" and must change with it. The recipient is a parameter for
    // the case that puts a line break in it.
    bool Mail(const std::string& to = "to@mail.test") { return session.SendMail("from@mail.test", to, "hi\r\n", 4); }
};

struct SmtpCase {
    const char* name;
    std::function<void(ScriptedServer&)> script;
    std::function<bool(Smtp&)> act;
    FailureKind kind;
    std::string text;  // its start
    // Last and with a default, so that just the case that needs it has to name it.
    bool elsewhere = false;  // the peer is not the loopback
};

void PrintTo(const SmtpCase& c, std::ostream* out) { *out << c.name; }

class SmtpFailureKinds : public ::testing::TestWithParam<SmtpCase> {};

TEST_P(SmtpFailureKinds, AreToldBesideTheText)
{
    const SmtpCase& c = GetParam();
    ScriptedServer server;
    c.script(server);
    server.Start();
    FakeTls tls;
    tls.failure = "TLS failed: certificate expired, the server's certificate is no longer valid";
    std::unique_ptr<platform::Connection> stream = platform::CreateTcpConnection();
    // The wrapper has to go on before the stream is moved into the session. The bytes still travel
    // to the local server, but the session sees a peer on another machine.
    if (c.elsewhere)
        stream = std::make_unique<PeerElsewhere>(std::move(stream));
    CSmtpSession session(std::move(stream), tls.Factory());
    // Below the 400 ms pause of AMailAfterTheConnectionWentDown, whose first mail has to time out.
    session.SetTimeout(300);
    Smtp smtp{session, server.Port()};
    EXPECT_EQ(c.act(smtp), c.kind == FailureKind::None);
    EXPECT_EQ(session.GetFailureKind(), c.kind);
    EXPECT_EQ(session.GetError().rfind(c.text, 0), 0u) << session.GetError();
    EXPECT_EQ(session.GetError().find("s3cret"), std::string::npos);
}

ScriptedServer& Greeted(ScriptedServer& s) { return s.Send(kGreeting).ReadLine().Send("250 mail.test\r\n"); }

// Both settings come before Connect because Connect also does STARTTLS and the login: these cases
// fail there, before a mail is tried.
bool WithLogin(Smtp& s, unsigned security = SECURITY_NONE)
{
    s.session.SetSecurity(security, "");
    s.session.SetLogin("me", "s3cret");
    return s.Connect();
}

// A 4xx or 5xx reply is Refused, or LoginRefused to AUTH, while a 250 where DATA needs 354 is
// Protocol. The two login cases without TLS differ in the peer: the loopback gets the password,
// another machine does not. STARTTLS is sent even though the 250 reply does not list it. In
// AMailAfterTheConnectionWentDown the first mail times out and the second finds no connection.
// ARecipientWithALineBreak has no reply to MAIL FROM scripted, so the recipient must be checked
// before one is awaited.
const SmtpCase kSmtpCases[] = {
    {"Sent",
     [](ScriptedServer& s) {
         // The lines read are MAIL, RCPT and DATA. The mail's text spans several lines, so
         // ReadUntil takes it up to the lone dot before the final reply is sent.
         Greeted(s).ReadLine().Send("250 Ok\r\n").ReadLine().Send("250 Ok\r\n").ReadLine().Send("354 go\r\n")
             .ReadUntil("\r\n.\r\n").Send("250 queued\r\n");
     },
     [](Smtp& s) { return s.Connect() && s.Mail(); }, FailureKind::None, "250 queued"},
    {"GreetingRefused", [](ScriptedServer& s) { s.Send("554 5.3.2 not now\r\n"); }, [](Smtp& s) { return s.Connect(); },
     FailureKind::Refused, "554 5.3.2 not now"},
    {"GreetingOfNoSmtpServer", [](ScriptedServer& s) { s.Send("+OK POP3 ready\r\n"); }, [](Smtp& s) { return s.Connect(); },
     FailureKind::Protocol, "+OK POP3 ready"},
    {"HeloRefused", [](ScriptedServer& s) { s.Send(kGreeting).ReadLine().Send("501 5.5.4 bad name\r\n"); },
     [](Smtp& s) { return s.Connect(); }, FailureKind::Refused, "501 5.5.4 bad name"},
    {"RecipientRefused", [](ScriptedServer& s) { Greeted(s).ReadLine().Send("250 Ok\r\n").ReadLine().Send("550 5.1.1 unknown\r\n"); },
     [](Smtp& s) { return s.Connect() && s.Mail(); }, FailureKind::Refused, "550 5.1.1 unknown"},
    {"DataAnsweredOutOfTurn",
     [](ScriptedServer& s) { Greeted(s).ReadLine().Send("250 Ok\r\n").ReadLine().Send("250 Ok\r\n").ReadLine().Send("250 Ok\r\n"); },
     [](Smtp& s) { return s.Connect() && s.Mail(); }, FailureKind::Protocol, "250 Ok"},
    {"EndOfDataRefusedForNow",
     [](ScriptedServer& s) {
         // The same exchange up to the last reply. A temporary 451 has the same kind as a
         // permanent 5xx, and just the text keeps the code.
         Greeted(s).ReadLine().Send("250 Ok\r\n").ReadLine().Send("250 Ok\r\n").ReadLine().Send("354 go\r\n")
             .ReadUntil("\r\n.\r\n").Send("451 4.3.0 try later\r\n");
     },
     [](Smtp& s) { return s.Connect() && s.Mail(); }, FailureKind::Refused, "451 4.3.0 try later"},
    {"LoginRefused",
     [](ScriptedServer& s) { s.Send(kGreeting).ReadLine().Send("250-mail.test\r\n250 AUTH PLAIN\r\n").ReadLine().Send("535 5.7.8 no\r\n"); },
     [](Smtp& s) { return WithLogin(s); }, FailureKind::LoginRefused, "535 5.7.8 no"},
    {"LoginHeldBackFromPlainText",
     [](ScriptedServer& s) { s.Send(kGreeting).ReadLine().Send("250-mail.test\r\n250 AUTH PLAIN\r\n").ReadLine(); },
     [](Smtp& s) { return WithLogin(s); }, FailureKind::Insecure, "The SMTP login is not sent", true},
    {"StartTlsRefused",
     [](ScriptedServer& s) { s.Send(kGreeting).ReadLine().Send("250 mail.test\r\n").ReadLine().Send("454 4.7.0 not now\r\n"); },
     [](Smtp& s) { return WithLogin(s, SECURITY_STARTTLS); }, FailureKind::Refused, "454 4.7.0 not now"},
    {"HandshakeFailed",
     [](ScriptedServer& s) { s.Send(kGreeting).ReadLine().Send("250 mail.test\r\n").ReadLine().Send("220 go\r\n").ReadLine(); },
     [](Smtp& s) { return WithLogin(s, SECURITY_STARTTLS); }, FailureKind::Tls, "TLS failed: certificate expired"},
    {"SilentAfterData",
     [](ScriptedServer& s) { Greeted(s).ReadLine().Send("250 Ok\r\n").ReadLine().Send("250 Ok\r\n").ReadLine().Send("354 go\r\n").Stall(); },
     [](Smtp& s) { return s.Connect() && s.Mail(); }, FailureKind::TimedOut, kRecvTimedOut},
    {"ClosedInTheMiddleOfAReply", [](ScriptedServer& s) { s.Send("220-mail.test\r\n220 wel"); },
     [](Smtp& s) { return s.Connect(); }, FailureKind::ConnectionLost, "220-mail.test 220 wel"},
    {"AMailAfterTheConnectionWentDown",
     [](ScriptedServer& s) { Greeted(s).ReadLine().Pause(400).Send("250 Ok\r\n"); },
     [](Smtp& s) { return s.Connect() && (s.Mail() || s.Mail()); }, FailureKind::NoConnection,
     "sending command MAIL FROM:<from@mail.test> is failed with WinSock error #"},
    {"ARecipientWithALineBreak", Greeted, [](Smtp& s) { return s.Connect() && s.Mail("to@mail.test>\r\nDATA"); },
     FailureKind::BadArgument, "sending command RCPT TO: is failed: it holds a line break"},
};

// A case can be run by its full name, such as
// SmtpSession/SmtpFailureKinds.AreToldBesideTheText/Sent.
INSTANTIATE_TEST_SUITE_P(SmtpSession, SmtpFailureKinds, ::testing::ValuesIn(kSmtpCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
