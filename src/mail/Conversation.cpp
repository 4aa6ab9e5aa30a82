/*
 * Moves commands, replies and long texts over one connection and turns what goes wrong into a
 * stored text and kind. Commands pass from Send through CanSend to SendBytes; incoming bytes pass
 * through one line reader, which may hold bytes past the last line, so raw reads empty it before
 * they touch the connection. Fail records a failure and leaves the connection alone, while GiveUp
 * records it and closes, for cases where the two sides may no longer agree on what comes next.
 * Connect has to come first, and StartTls replaces the stream in the middle of a conversation,
 * between a reply and the next command.
 */
#include "mail/Conversation.h"

#include <algorithm>
#include <cstring>

#include "base/Format.h"
#include "mail/Security.h"

// The reader works inside m_buffer, so m_buffer has to stay declared before m_reader: members are
// initialised in the order of declaration.
CConversation::CConversation(std::unique_ptr<platform::Connection> connection, platform::TlsFactory secure,
                             CLineReader::LineEnd lineEnd)
    : m_buffer{}, m_reader(m_buffer, sizeof m_buffer, lineEnd), m_connection(std::move(connection)),
      m_tlsFactory(std::move(secure))
{
}

CConversation::~CConversation() { Close(); }

bool CConversation::Connect(const platform::TlsPeer& peer, unsigned short port, unsigned security,
                            const char* failureEnd)
{
    m_reader.Reset();
    m_bSecured = false;
    if (!m_connection)
        return Fail(FailureKind::NoConnection, NO_CONNECTION_TEXT);
    // The check relies on SECURITY_TLS being the highest of the accepted values; a new mode above
    // it would be refused here.
    if (security > SECURITY_TLS)
        return Fail(FailureKind::BadSetting, UnknownSecurityText(security));
    if (security == SECURITY_TLS) {
        if (!m_tlsFactory)
            return Fail(FailureKind::Tls, NO_TLS_TEXT);
        // The wrapper takes over the unconnected stream, so the Connect call below makes the
        // connection and the handshake in one step, and NotSecured can be told apart from
        // NotConnected.
        m_connection = m_tlsFactory(std::move(m_connection), peer);
    }
    switch (m_connection->Connect(peer.host, port, m_nTimeoutMs)) {
    case platform::ConnectResult::NotResolved:
        return Fail(FailureKind::Resolve,
                    StrFormat("gethostbyname(\"%s\") failed with error %d", peer.host.c_str(), m_connection->LastError()));
    case platform::ConnectResult::NotConnected:
        return Fail(KindOfStream(FailureKind::Connect),
                    StrFormat("connect() failed with error %d%s", m_connection->LastError(), failureEnd));
    case platform::ConnectResult::NotSecured:
        return Fail(FailureKind::Tls, m_connection->FailureText());
    case platform::ConnectResult::Connected:
        break;
    }
    // With STARTTLS this stays false until StartTls has succeeded, since the connection is still
    // in plain text here.
    m_bSecured = security == SECURITY_TLS;
    return true;
}

bool CConversation::StartTls(const platform::TlsPeer& peer)
{
    // Bytes that came after the server's go-ahead in plain text are nobody's word.
    m_reader.Reset();
    // Tested before the move below, while m_connection still owns the stream and GiveUp can close
    // it.
    if (!m_tlsFactory)
        return GiveUp(FailureKind::Tls, NO_TLS_TEXT);
    std::unique_ptr<platform::TlsConnection> tls = m_tlsFactory(std::move(m_connection), peer);
    const bool secured = tls->Handshake(m_nTimeoutMs);
    // Stored before the result is looked at: m_connection was emptied by the move, and both
    // FailureText and the closing in GiveUp need the TLS stream in its place.
    m_connection = std::move(tls);
    if (!secured)
        return GiveUp(FailureKind::Tls, m_connection->FailureText());
    m_bSecured = true;
    return true;
}

std::string CConversation::PeerAddress() const { return m_connection ? m_connection->PeerAddress() : std::string(); }

// The length counts without the CR LF that Send adds: with a limit of 4093, a command of 4093
// bytes passes and one of 4094 is refused. The texts name only the verb, because the command
// itself may carry a password. The connection stays open, as nothing was sent.
bool CConversation::CanSend(const std::string& command, const std::string& verb)
{
    if (command.size() > static_cast<std::size_t>(SESSION_MAX_COMMAND))
        return Fail(FailureKind::BadArgument,
                    StrFormat("sending command %s is failed: longer than %d bytes", verb.c_str(), SESSION_MAX_COMMAND));
    // A line break would end the command early, and what follows it would go as one more.
    if (command.find_first_of("\r\n") != std::string::npos)
        return Fail(FailureKind::BadArgument, StrFormat("sending command %s is failed: it holds a line break", verb.c_str()));
    return true;
}

bool CConversation::Send(const std::string& command, const std::string& verb, bool secret)
{
    if (!CanSend(command, verb))
        return false;
    const std::string line = command + "\r\n";
    return SendBytes(line.data(), line.size(), secret ? verb : command);
}

bool CConversation::SendBytes(const char* data, std::size_t length, const std::string& shown)
{
    if (!m_connection)
        return Fail(FailureKind::NoConnection, NO_CONNECTION_TEXT);
    // Read before the send, so that a connection closed by an earlier failure is told as
    // NoConnection and not as one lost just now.
    const bool wasOpen = m_connection->IsOpen();
    if (m_connection->SendAll(data, length, m_nTimeoutMs))
        return true;
    // A part of it may have gone out.
    return GiveUp(wasOpen ? KindOfStream(FailureKind::ConnectionLost) : FailureKind::NoConnection,
                  StrFormat("sending command %s is failed with WinSock error #%d", shown.c_str(), m_connection->LastError()));
}

bool CConversation::ReadReply(CReplyShape& reply) { return ReadReply(reply, Deadline(m_nTimeoutMs)); }

// Each pass takes one line and the literals announced after it. The one deadline is shared by all
// of them, so a server that sends a little at a time can't stretch the wait.
bool CConversation::ReadReply(CReplyShape& reply, const Deadline& deadline)
{
    if (!m_connection)
        return Fail(FailureKind::NoConnection, NO_CONNECTION_TEXT);
    std::string line;
    for (;;) {
        switch (m_reader.ReadLine(*m_connection, line, deadline)) {
        case CLineReader::Result::Line:
            break;
        case CLineReader::Result::Closed:
            // A reply cut short is no reply; the server has gone.
            if (!line.empty())
                reply.Take(line);
            return GiveUp(FailureKind::ConnectionLost, reply.Text());
        case CLineReader::Result::Failed:
            return GiveUp(KindOfStream(FailureKind::ConnectionLost),
                          StrFormat("recv() is failed with WinSock error #%d", m_connection->LastError()));
        }
        CReplyShape::Next next = reply.Take(line);
        // A loop and not a single test, because the shape may answer a literal with another
        // literal; it leaves next as something else, so the Literal case below only completes the
        // switch.
        while (next == CReplyShape::Next::Literal)
            if (!ReadLiteral(reply, deadline, next))
                return false;
        switch (next) {
        case CReplyShape::Next::Complete:
            m_strReply = reply.Text();
            m_kind = FailureKind::None;
            return true;
        case CReplyShape::Next::Line:
        case CReplyShape::Next::Literal:
            break;
        case CReplyShape::Next::TooLarge:
            // The rest of it would be read as lines.
            return GiveUp(FailureKind::TooLarge, reply.Text());
        }
    }
}

// Collects the literal in as many pieces as it takes: of 10 bytes with 4 already in the reader,
// the first pass copies 4 and the next asks the connection for at most 6. An empty literal skips
// the loop and is still handed to the shape. next is set only on success.
bool CConversation::ReadLiteral(CReplyShape& reply, const Deadline& deadline, CReplyShape::Next& next)
{
    std::string bytes(reply.LiteralSize(), '\0');
    for (std::size_t got = 0; got < bytes.size();) {
        const long piece = Receive(&bytes[got], bytes.size() - got, deadline.Left());
        if (piece == 0)
            return GiveUp(FailureKind::ConnectionLost, reply.Text());
        if (piece < 0)
            return GiveUp(KindOfStream(FailureKind::ConnectionLost),
                          StrFormat("recv() is failed with WinSock error #%d", m_connection->LastError()));
        got += static_cast<std::size_t>(piece);
    }
    next = reply.TakeLiteral(std::move(bytes));
    return true;
}

// Bytes held by the reader arrived earlier than anything the connection still has, so they go
// first to keep the order. The result may be less than room even when more is on its way; callers
// that need an exact count must loop.
long CConversation::Receive(char* buffer, std::size_t room, int waitMs)
{
    if (m_reader.PendingSize() > 0) {
        const std::size_t piece = std::min(m_reader.PendingSize(), room);
        std::memcpy(buffer, m_reader.Pending(), piece);
        m_reader.Consume(piece);
        return static_cast<long>(piece);
    }
    return m_connection->Receive(buffer, room, waitMs);
}

bool CConversation::ReadLine(std::string& line, const Deadline& deadline)
{
    if (!m_connection)
        return Fail(FailureKind::NoConnection, NO_CONNECTION_TEXT);
    switch (m_reader.ReadLine(*m_connection, line, deadline)) {
    case CLineReader::Result::Line:
        return true;
    case CLineReader::Result::Closed:
        return GiveUp(FailureKind::ConnectionLost, ShownServerText(line));
    case CLineReader::Result::Failed:
        break;
    }
    return GiveUp(KindOfStream(FailureKind::ConnectionLost),
                  StrFormat("recv() is failed with WinSock error #%d", m_connection->LastError()));
}

CLineReader::Result CConversation::ReadTextLine(std::string& line, std::size_t longest, bool& overlong,
                                                const TransferDeadline& transfer, const std::string& what)
{
    overlong = false;
    if (!m_connection) {
        Fail(FailureKind::NoConnection, NO_CONNECTION_TEXT);
        return CLineReader::Result::Failed;
    }
    // A wait of 0 means the transfer has used up its time: nothing is read, and the failure is
    // told as a slow text.
    const int wait = PieceWait(transfer);
    const CLineReader::Result result = wait > 0 ? m_reader.ReadLongLine(*m_connection, line, longest, overlong, Deadline(wait))
                                                : CLineReader::Result::Failed;
    if (result == CLineReader::Result::Failed)
        TransferFailed(transfer, wait, what, "recv() is failed with WinSock error #%d");
    return result;
}

long CConversation::ReceiveText(char* buffer, std::size_t room, const TransferDeadline& transfer,
                                const std::string& what)
{
    if (!m_connection) {
        Fail(FailureKind::NoConnection, NO_CONNECTION_TEXT);
        return -1;
    }
    // With bytes pending, the 1 only marks that reading may go on, as Receive returns them without
    // waiting. They are thus delivered even when the transfer's time is up.
    const int wait = m_reader.PendingSize() > 0 ? 1 : PieceWait(transfer);
    const long got = wait > 0 ? Receive(buffer, room, wait) : -1;
    if (got < 0)
        TransferFailed(transfer, wait, what, "recv() is failed with WinSock error #%d");
    return got;
}

long CConversation::SendText(const char* data, std::size_t length, const TransferDeadline& transfer,
                             const std::string& what)
{
    if (!m_connection) {
        Fail(FailureKind::NoConnection, NO_CONNECTION_TEXT);
        return -1;
    }
    const int wait = PieceWait(transfer);
    const long sent = wait > 0 ? m_connection->Send(data, length, wait) : -1;
    // Sending 0 bytes counts as a failure too, or a caller looping over the rest would make no
    // progress.
    if (sent <= 0) {
        TransferFailed(transfer, wait, what, "send() failed with WinSock error #%d");
        return -1;
    }
    return sent;
}

// Taking the 1 off the time-out and adding it after the minimum keeps the result within the
// time-out and avoids overflow for a very large left. With a time-out of 30000, 2500 left gives
// 2501, and 90000 left gives 30000.
int CConversation::PieceWait(const TransferDeadline& transfer) const
{
    const int left = transfer.Left();
    return left > 0 ? std::min(m_nTimeoutMs - 1, left) + 1 : 0;
}

bool CConversation::TransferFailed(const TransferDeadline& transfer, int wait, const std::string& what,
                                   const char* format)
{
    // Both tests are needed. A wait of the full time-out that ran out is an ordinary time-out, and
    // a shortened wait that failed with time still left is an error of the connection; only a
    // shortened wait with nothing left was ended by the least rate.
    if (wait < m_nTimeoutMs && transfer.Left() == 0)
        return GiveUp(FailureKind::TimedOut, SlowTransferText(what, transfer.MovedBytes(), transfer.ElapsedMs(),
                                                              m_nTimeoutMs, m_nLeastRate));
    return GiveUp(KindOfStream(FailureKind::ConnectionLost), StrFormat(format, m_connection->LastError()));
}

// Reports on the connection's latest failure, so it has to be asked before another operation on
// the stream; other is the kind used when the cause was neither a time-out nor a cancel.
FailureKind CConversation::KindOfStream(FailureKind other) const
{
    switch (m_connection ? m_connection->LastFailureCause() : platform::FailureCause::Other) {
    case platform::FailureCause::TimedOut:
        return FailureKind::TimedOut;
    case platform::FailureCause::Aborted:
        return FailureKind::Cancelled;
    case platform::FailureCause::Other:
        break;
    }
    return other;
}

bool CConversation::Refuse(FailureKind kind)
{
    m_kind = kind;
    return false;
}

bool CConversation::Fail(FailureKind kind, std::string text)
{
    m_strReply = std::move(text);
    m_kind = kind;
    return false;
}

// Callers build text from the connection's last error as an argument, so it is complete before the
// close here.
bool CConversation::GiveUp(FailureKind kind, std::string text)
{
    Fail(kind, std::move(text));
    Close();
    return false;
}

// The connection object is kept, so later calls still find one and fail through it. Resetting the
// reader drops bytes left from the closed stream, which could otherwise be taken for a reply.
void CConversation::Close()
{
    if (m_connection)
        m_connection->Close();
    m_reader.Reset();
}
