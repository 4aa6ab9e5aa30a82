#include "mail/PopSession.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "base/Deadline.h"
#include "base/Format.h"
#include "mail/EndLineScanner.h"
#include "mail/TokenSignIn.h"

namespace {

bool BeginsWithOk(const std::string& text) { return text.compare(0, 3, "+OK") == 0; }
bool BeginsWithErr(const std::string& text) { return text.compare(0, 4, "-ERR") == 0; }

// A refused USER or PASS is about the credentials, unless its response code (RFC 2449,
// RFC 3206) names another cause: the mailbox in use, logins too soon, the server's trouble.
bool NamesAnotherCause(const std::string& line)
{
    std::string code = line.substr(4, 16);
    for (char& c : code)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* other : {" [IN-USE]", " [LOGIN-DELAY]", " [SYS/"})
        if (code.compare(0, std::strlen(other), other) == 0)
            return true;
    return false;
}

// A POP3 reply: one line, "+OK" or "-ERR" and a text.
class PopReply final : public CReplyShape {
public:
    Next Take(const std::string& line) override
    {
        m_line = line;
        return Next::Complete;
    }
    std::string Text() const override { return ShownServerText(m_line); }
    const std::string& Line() const { return m_line; }

private:
    std::string m_line;
};

// Field index of text split at each space (two spaces in a row enclose an empty
// field), numbered from 0. False when the text has fewer fields.
bool Field(const std::string& text, int index, std::string& field)
{
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = text.find(' ', start);
        if (start == std::string::npos)
            return false;
        ++start;
    }
    field = text.substr(start, text.find(' ', start) - start);
    return true;
}

// atoi of a number sent by the server, which may be anything: leading blanks, a sign
// and digits; nothing else counts, and a value beyond the int range saturates.
int NumberOf(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t\r\n\v\f");
    if (i == std::string::npos)
        return 0;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
        ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

// RFC 5034: the AUTH command with its initial response is at most 255 bytes, CR LF in.
constexpr std::size_t kLongestAuthLine = 255;

// Bounds on a CAPA listing, the server's bytes: a real one is a dozen short lines.
constexpr std::size_t kCapaLongestLine = 1024;
constexpr std::size_t kCapaMostLines = 100;

// POP3's frame of a SASL exchange (RFC 5034): "AUTH MECHANISM [RESPONSE]", answered by
// "+OK", "-ERR" or a continuation "+ CHALLENGE".
class PopSasl final : public CSaslFraming {
public:
    explicit PopSasl(CConversation& talk) : m_talk(talk) {}

    std::string Command(const std::string& mechanism, const std::string* initial) const override
    {
        return "AUTH " + mechanism + (initial ? " " + *initial : std::string());
    }
    std::size_t LongestInitialLine() const override { return kLongestAuthLine; }
    Answer Read(std::string& challenge) override
    {
        PopReply reply;
        if (!m_talk.ReadReply(reply))
            return Answer::Failed;
        const std::string& line = reply.Line();
        if (BeginsWithOk(line))
            return Answer::Accepted;
        if (BeginsWithErr(line))
            return Answer::Refused;
        if (line == "+" || line.compare(0, 2, "+ ") == 0) {
            challenge = line.size() > 2 ? line.substr(2) : std::string();
            return Answer::Challenge;
        }
        m_talk.GiveUp(FailureKind::Protocol, reply.Text());
        return Answer::Failed;
    }

private:
    CConversation& m_talk;
};

// The most Retrieve asks of one receive. A receive gives what has arrived and waits for
// no more, so a large piece costs nothing on a slow line and, on a fast one, saves calls
// into the network layer (each a round trip to the OS, several under Wine).
constexpr std::size_t kRetrievePiece = 256 * 1024;

std::string NoRoomText(int n, std::size_t room)
{
    return StrFormat("Message %d does not fit in %s bytes", n, std::to_string(room).c_str());
}

}  // namespace

CPopSession::CPopSession(std::unique_ptr<platform::Connection> connection, platform::TlsFactory secure)
    : m_talk(std::move(connection), std::move(secure), CLineReader::LineEnd::CrLf)
{
}

CPopSession::~CPopSession() { Close(); }

bool CPopSession::Connect(const std::string& host, unsigned short port)
{
    m_strHost = host;
    m_nPort = port;
    const platform::TlsPeer peer{host, m_strFingerprint};
    if (!m_talk.Connect(peer, port, m_nSecurity, "") || !ReadReply(nullptr, FailureKind::Refused))
        return false;
    if (m_nSecurity != SECURITY_STARTTLS)
        return true;
    // RFC 2595: STLS right after the greeting; its refusal ends the check.
    return m_talk.Send("STLS", "STLS") && ReadReply(nullptr, FailureKind::Refused) && m_talk.StartTls(peer);
}

bool CPopSession::Login(const std::string& user, const std::string& pass)
{
    if (m_tokens)
        return SignIn(user) && ReadCount();
    const std::string userCommand = "USER " + user;
    const std::string passCommand = "PASS " + pass;
    // A login that cannot go out whole sends nothing.
    if (!m_talk.CanSend(userCommand, "USER") || !m_talk.CanSend(passCommand, "PASS"))
        return false;
    if (!m_talk.Send(userCommand, "USER") || !ReadReply(nullptr, FailureKind::LoginRefused))
        return false;
    if (!m_talk.Send(passCommand, "PASS", true))
        return false;
    // Sent, whatever the reply: unencrypted, only the loopback keeps it off the network.
    // A peer the connection cannot name counts as elsewhere.
    m_bPassInPlain = !m_talk.IsSecured() && !IsLoopbackAddress(m_talk.PeerAddress());
    return ReadReply(nullptr, FailureKind::LoginRefused) && ReadCount();
}

bool CPopSession::ReadCount()
{
    std::string reply;
    if (!m_talk.Send("STAT", "STAT") || !ReadReply(&reply, FailureKind::Refused))
        return false;
    std::string count;
    m_nCount = Field(reply, 1, count) ? NumberOf(count) : 0;
    return true;
}

bool CPopSession::SignIn(const std::string& user)
{
    const SignInAccount account{user, m_strHost, m_nPort};
    if (!MaySignIn(m_talk, account))
        return false;
    std::string offered;
    const bool named = SaslMechanisms(offered);
    if (!m_talk.IsOpen())
        return false;
    if (named && !OffersOAuth(offered))
        return m_talk.Fail(FailureKind::SignInRefused,
                           "The server offers no OAuth2 sign-in (its SASL mechanisms: " + ShownServerText(offered) + ")");
    PopSasl framing(m_talk);
    return SignInWithToken(m_talk, framing, ChooseOAuthMechanism(offered), account, *m_tokens);
}

bool CPopSession::SaslMechanisms(std::string& offered)
{
    offered.clear();
    TransferDeadline transfer(m_talk.Timeout(), m_talk.LeastRate());
    if (!m_talk.Send("CAPA", "CAPA") || !ReadReply(nullptr, FailureKind::Refused))
        return false;
    bool named = false;
    std::string line;
    for (std::size_t lines = 0;; ++lines) {
        bool overlong = false;
        switch (m_talk.ReadTextLine(line, kCapaLongestLine, overlong, transfer, "The CAPA listing is not received")) {
        case CLineReader::Result::Failed:
            return false;
        case CLineReader::Result::Closed:
            m_talk.GiveUp(FailureKind::ConnectionLost,
                          "The CAPA listing was cut short: the server closed the connection before its end");
            return false;
        case CLineReader::Result::Line:
            break;
        }
        transfer.Moved(line.size() + 2);
        if (line == ".")
            return named;
        if (lines == kCapaMostLines) {
            m_talk.GiveUp(FailureKind::TooLarge, StrFormat("The CAPA listing goes on past %s lines",
                                                            std::to_string(kCapaMostLines).c_str()));
            return false;
        }
        // "SASL PLAIN LOGIN XOAUTH2", in any case (RFC 2449: capability names are not).
        std::string keyword = line.substr(0, 5);
        for (char& c : keyword)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (keyword == "SASL ") {
            offered = line.substr(5);
            named = true;
        }
    }
}

int CPopSession::GetSize(int n)
{
    std::string reply;
    if (!m_talk.Send(StrFormat("LIST %d", n), "LIST") || !ReadReply(&reply, FailureKind::Refused))
        return 0;
    std::string size;
    if (Field(reply, 2, size))
        return NumberOf(size);
    m_talk.Refuse(FailureKind::Protocol);
    return 0;
}

bool CPopSession::UidlLines(std::vector<std::string>& lines)
{
    lines.clear();
    // The whole listing within the time-out and the least rate, each line within both.
    TransferDeadline transfer(m_talk.Timeout(), m_talk.LeastRate());
    if (!m_talk.Send("UIDL", "UIDL") || !ReadReply(nullptr, FailureKind::Refused))
        return false;
    const std::size_t maxLines = static_cast<std::size_t>(std::max(m_nCount, 0)) + UIDL_SPARE_LINES;
    std::size_t bytes = 0;
    std::string line;
    for (;;) {
        bool overlong = false;
        switch (m_talk.ReadTextLine(line, UIDL_MAX_LINE, overlong, transfer, "The UIDL listing is not received")) {
        case CLineReader::Result::Failed:
            return false;
        case CLineReader::Result::Closed:
            return m_talk.GiveUp(FailureKind::ConnectionLost,
                                 "The UIDL listing was cut short: the server closed the connection before its end");
        case CLineReader::Result::Line:
            break;
        }
        transfer.Moved(line.size() + 2);
        if (line == ".")
            return true;
        bytes += line.size();
        // The rest of a listing left unread would be read as later replies.
        if (overlong)
            return m_talk.GiveUp(FailureKind::TooLarge, StrFormat("The UIDL listing has a line longer than %s bytes",
                                                                  std::to_string(UIDL_MAX_LINE).c_str()));
        if (lines.size() == maxLines || bytes > UIDL_MAX_BYTES)
            return m_talk.GiveUp(FailureKind::TooLarge,
                                 StrFormat("The UIDL listing goes on past %s lines and %s bytes",
                                           std::to_string(lines.size()).c_str(), std::to_string(bytes).c_str()));
        if (!line.empty() && line[0] == '.')
            line.erase(0, 1);  // RFC 1939 byte-stuffing
        lines.push_back(line);
    }
}

bool CPopSession::ListUniqueIds(UidListing& listing)
{
    std::vector<std::string> lines;
    listing = UidListing{};
    if (!UidlLines(lines))
        return false;
    listing = ParseUidListing(lines, m_nCount);
    return true;
}

bool CPopSession::Retrieve(int n, char* buffer, std::size_t room, std::size_t* length, const RoomGrower& grow)
{
    return ReceiveText(StrFormat("RETR %d", n), n, buffer, room, length, grow);
}

bool CPopSession::Top(int n, std::string& header)
{
    header.clear();
    std::string room(4096, '\0');
    auto grow = [&room](std::size_t, std::size_t& size) -> char* {
        if (room.size() >= TOP_MAX_BYTES + 1)
            return nullptr;
        room.resize(std::min(room.size() * 2, TOP_MAX_BYTES + 1));
        size = room.size();
        return &room[0];
    };
    std::size_t length = 0;
    if (!ReceiveText(StrFormat("TOP %d 0", n), n, &room[0], room.size(), &length, grow))
        return false;
    // A line that begins with a dot came with one more in front of it.
    header.reserve(length);
    bool lineStart = true;
    for (std::size_t i = 0; i < length; ++i) {
        if (!(lineStart && room[i] == '.'))
            header += room[i];
        lineStart = room[i] == '\n';
    }
    return true;
}

bool CPopSession::ReceiveText(const std::string& command, int n, char* buffer, std::size_t room, std::size_t* length,
                              const RoomGrower& grow)
{
    if (length)
        *length = 0;
    if (n < 0 || n > m_nCount)
        return m_talk.Fail(FailureKind::NoSuchMessage, StrFormat("Not exist message %d", n));
    if (room == 0)
        return m_talk.Fail(FailureKind::TooLarge, NoRoomText(n, room));
    // The whole command, status line and text, within the time-out and the least rate.
    TransferDeadline transfer(m_talk.Timeout(), m_talk.LeastRate());
    if (!m_talk.Send(command, command.substr(0, command.find(' '))))
        return false;
    std::string status;
    if (!m_talk.ReadLine(status, Deadline(transfer.Left())))
        return false;
    if (!BeginsWithOk(status))
        return m_talk.Fail(BeginsWithErr(status) ? FailureKind::Refused : FailureKind::Protocol, ShownServerText(status));

    // The text goes straight into the caller's buffer: first the bytes that came with
    // the status line, then receives of as much as the room takes, up to kRetrievePiece.
    // One byte of room stays free for the NUL. Every way of failing closes the connection:
    // the rest of the text may still come, and nothing later may take it for a reply.
    const std::string what = StrFormat("Message %d is not received", n);
    EndLineScanner endLine;
    std::size_t filled = 0;
    bool ok = true;
    for (;;) {
        std::size_t space = room - 1 - filled;
        if (space == 0 && grow) {
            std::size_t larger = room;
            if (char* moved = grow(filled, larger); moved != nullptr) {
                buffer = moved;
                room = std::max(room, larger);
                space = room - 1 - filled;
            }
        }
        if (space == 0) {
            ok = m_talk.GiveUp(FailureKind::TooLarge, NoRoomText(n, room));
            break;
        }
        const long got = m_talk.ReceiveText(buffer + filled, std::min(space, kRetrievePiece), transfer, what);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) {
            // A text cut short is no text: what came is kept in the buffer, but the
            // retrieval fails.
            ok = m_talk.GiveUp(FailureKind::ConnectionLost,
                               StrFormat("The connection closed before the end of message %d: %s bytes arrived", n,
                                         std::to_string(filled).c_str()));
            break;
        }
        std::size_t piece = static_cast<std::size_t>(got);
        const std::size_t used = endLine.Feed(buffer + filled, piece);
        if (used != EndLineScanner::npos) {
            // Whatever followed the end line belongs to the next reply.
            m_talk.Keep(buffer + filled + used, piece - used);
            piece = used;
        }
        filled += piece;
        transfer.Moved(piece);
        if (endLine.Done()) {
            filled -= EndLineScanner::kEndLineLength;  // the text keeps the CR LF before the dot
            break;
        }
    }
    buffer[filled] = '\0';
    if (length)
        *length = filled;
    return ok;
}

bool CPopSession::ReadReply(std::string* reply, FailureKind refusal)
{
    PopReply line;
    if (!m_talk.ReadReply(line))
        return false;
    if (reply)
        *reply = line.Line();
    if (BeginsWithOk(line.Line()))
        return true;
    if (!BeginsWithErr(line.Line()))
        return m_talk.Refuse(FailureKind::Protocol);
    if (refusal == FailureKind::LoginRefused && NamesAnotherCause(line.Line()))
        refusal = FailureKind::Refused;
    return m_talk.Refuse(refusal);
}
