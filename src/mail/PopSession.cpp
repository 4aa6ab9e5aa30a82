#include "mail/PopSession.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/Deadline.h"
#include "base/Format.h"
#include "mail/EndLineScanner.h"

namespace {

bool BeginsWithOk(const std::string& text) { return text.compare(0, 3, "+OK") == 0; }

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
    : m_buffer{}, m_socket(std::move(connection)), m_tlsFactory(std::move(secure))
{
}

CPopSession::~CPopSession() { Close(); }

bool CPopSession::Connect(const std::string& host, unsigned short port)
{
    m_reader.Reset();
    if (!m_socket) {
        m_strReply = NO_CONNECTION_TEXT;
        return false;
    }
    if (!ConnectSecured(m_socket, m_nSecurity, m_tlsFactory, {host, m_strFingerprint}, port, m_nTimeoutMs, "",
                        m_strReply))
        return false;
    if (!ReadReply())
        return false;
    if (m_nSecurity != SECURITY_STARTTLS)
        return true;
    // RFC 2595: STLS right after the greeting; its refusal ends the check.
    if (!SendCommand("STLS") || !ReadReply())
        return false;
    return StartTls(host);
}

bool CPopSession::StartTls(const std::string& host)
{
    // Bytes that came after the "+OK" in plain text are nobody's word: dropped.
    m_reader.Reset();
    return StartTlsInPlace(m_socket, m_tlsFactory, {host, m_strFingerprint}, m_nTimeoutMs, m_strReply);
}

bool CPopSession::Login(const std::string& user, const std::string& pass)
{
    if (!SendCommand("USER " + user) || !ReadReply())
        return false;
    if (!SendCommand("PASS " + pass))
        return false;
    // Sent, whatever the reply: unencrypted, only the loopback keeps it off the network.
    // A peer the connection cannot name counts as elsewhere.
    m_bPassInPlain = m_nSecurity == SECURITY_NONE && !IsLoopbackAddress(m_socket->PeerAddress());
    if (!ReadReply())
        return false;
    std::string reply;
    if (!SendCommand("STAT") || !ReadReply(&reply))
        return false;
    std::string count;
    m_nCount = Field(reply, 1, count) ? NumberOf(count) : 0;
    return true;
}

int CPopSession::GetSize(int n)
{
    std::string reply;
    if (!SendCommand(StrFormat("LIST %d", n)) || !ReadReply(&reply))
        return 0;
    std::string size;
    return Field(reply, 2, size) ? NumberOf(size) : 0;
}

bool CPopSession::ListUniqueIds(std::vector<std::string>& lines)
{
    lines.clear();
    // The whole listing within the time-out and the least rate, each line within both.
    TransferDeadline transfer(m_nTimeoutMs, m_nLeastRate);
    if (!SendCommand("UIDL") || !ReadReply())
        return false;
    const std::size_t maxLines = static_cast<std::size_t>(std::max(m_nCount, 0)) + UIDL_SPARE_LINES;
    std::size_t bytes = 0;
    std::string line;
    for (;;) {
        bool overlong = false;
        const int left = transfer.Left();
        const int wait = std::min(m_nTimeoutMs - 1, left) + 1;  // a wait that runs out has passed the end
        const CLineReader::Result result =
            left > 0 ? m_reader.ReadLongLine(*m_socket, line, UIDL_MAX_LINE, overlong, Deadline(wait))
                     : CLineReader::Result::Failed;
        if (result == CLineReader::Result::Failed) {
            m_strReply = wait < m_nTimeoutMs && transfer.Left() == 0
                             ? SlowTransferText("The UIDL listing is not received", transfer.MovedBytes(),
                                                transfer.ElapsedMs(), m_nTimeoutMs, m_nLeastRate)
                             : StrFormat("recv() is failed with WinSock error #%d", m_socket->LastError());
            Close();
            return false;
        }
        if (result == CLineReader::Result::Closed) {
            m_strReply = "The UIDL listing was cut short: the server closed the connection before its end";
            Close();
            return false;
        }
        transfer.Moved(line.size() + 2);
        if (line == ".")
            return true;
        bytes += line.size();
        if (overlong || lines.size() == maxLines || bytes > UIDL_MAX_BYTES) {
            m_strReply = overlong ? StrFormat("The UIDL listing has a line longer than %s bytes",
                                              std::to_string(UIDL_MAX_LINE).c_str())
                                  : StrFormat("The UIDL listing goes on past %s lines and %s bytes",
                                              std::to_string(lines.size()).c_str(), std::to_string(bytes).c_str());
            Close();  // the rest of the listing would be read as later replies
            return false;
        }
        if (!line.empty() && line[0] == '.')
            line.erase(0, 1);  // RFC 1939 byte-stuffing
        lines.push_back(line);
    }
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
    if (n < 0 || n > m_nCount) {
        m_strReply = StrFormat("Not exist message %d", n);
        return false;
    }
    if (room == 0) {
        m_strReply = NoRoomText(n, room);
        return false;
    }
    // The whole command, status line and text, within the time-out and the least rate.
    TransferDeadline transfer(m_nTimeoutMs, m_nLeastRate);
    if (!SendCommand(command))
        return false;
    std::string status;
    if (!ReadLine(status, Deadline(transfer.Left())))
        return false;
    if (!BeginsWithOk(status)) {
        m_strReply = ShownServerText(status);
        return false;
    }

    // The text goes straight into the caller's buffer: first the bytes that came with
    // the status line, then receives of as much as the room takes, up to kRetrievePiece.
    // One byte of room stays free for the NUL. Every way of failing closes the connection:
    // the rest of the text may still come, and nothing later may take it for a reply.
    EndLineScanner endLine;
    std::size_t filled = 0;
    bool ok = true;
    auto fail = [&](std::string text) {
        m_strReply = std::move(text);
        Close();
        ok = false;
    };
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
            fail(NoRoomText(n, room));
            break;
        }
        std::size_t piece;
        std::size_t used;
        if (m_reader.PendingSize() > 0) {
            piece = std::min(m_reader.PendingSize(), space);
            used = endLine.Feed(m_reader.Pending(), piece);
            if (used != EndLineScanner::npos)
                piece = used;
            std::memcpy(buffer + filled, m_reader.Pending(), piece);
            m_reader.Consume(piece);
        } else {
            // Each wait is the time-out, or less where the least rate ends the transfer sooner
            // (and a millisecond more, so that a wait that runs out has passed that end).
            const int left = transfer.Left();
            const int wait = std::min(m_nTimeoutMs - 1, left) + 1;
            const std::size_t ask = std::min(space, kRetrievePiece);
            const long got = left > 0 ? m_socket->Receive(buffer + filled, ask, wait) : -1;
            if (got < 0 && wait < m_nTimeoutMs && transfer.Left() == 0) {
                fail(SlowTransferText(StrFormat("Message %d is not received", n), transfer.MovedBytes(),
                                      transfer.ElapsedMs(), m_nTimeoutMs, m_nLeastRate));
                break;
            }
            if (got < 0) {
                fail(StrFormat("recv() is failed with WinSock error #%d", m_socket->LastError()));
                break;
            }
            if (got == 0) {
                // A text cut short is no text: what came is kept in the buffer, but the
                // retrieval fails.
                fail(StrFormat("The connection closed before the end of message %d: %s bytes arrived", n,
                               std::to_string(filled).c_str()));
                break;
            }
            piece = static_cast<std::size_t>(got);
            used = endLine.Feed(buffer + filled, piece);
            if (used != EndLineScanner::npos) {
                // Whatever followed the end line belongs to the next reply.
                m_reader.Keep(buffer + filled + used, piece - used);
                piece = used;
            }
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

void CPopSession::Close()
{
    if (m_socket)
        m_socket->Close();
    m_reader.Reset();
}

bool CPopSession::IsConnected() const { return m_socket && m_socket->IsOpen(); }

bool CPopSession::SendCommand(const std::string& command)
{
    const bool isPass = command.compare(0, 5, "PASS ") == 0;
    if (command.size() > static_cast<std::size_t>(SESSION_MAX_COMMAND)) {
        const std::string verb = command.substr(0, command.find(' '));
        m_strReply = StrFormat("sending command %s is failed: longer than %d bytes", verb.c_str(), SESSION_MAX_COMMAND);
        return false;
    }
    if (!m_socket) {
        m_strReply = NO_CONNECTION_TEXT;
        return false;
    }
    const std::string line = command + "\r\n";
    if (!m_socket->SendAll(line.data(), line.size(), m_nTimeoutMs)) {
        const std::string shown = isPass ? std::string("PASS") : command;
        m_strReply = StrFormat("sending command %s is failed with WinSock error #%d", shown.c_str(), m_socket->LastError());
        Close();  // a part of the command may have gone out
        return false;
    }
    return true;
}

bool CPopSession::ReadReply(std::string* reply)
{
    std::string line;
    if (!ReadLine(line))
        return false;
    m_strReply = ShownServerText(line);
    const bool ok = BeginsWithOk(line);
    if (reply)
        *reply = std::move(line);
    return ok;
}

bool CPopSession::ReadLine(std::string& line) { return ReadLine(line, Deadline(m_nTimeoutMs)); }

bool CPopSession::ReadLine(std::string& line, const Deadline& deadline)
{
    // The whole line must arrive within the time-out, so a server that trickles an
    // endless line cannot hold the session either.
    switch (m_reader.ReadLine(*m_socket, line, deadline)) {
    case CLineReader::Result::Line:
        return true;
    case CLineReader::Result::Closed:
        m_strReply = ShownServerText(line);  // what arrived of the line
        Close();  // the server has gone: nothing more is asked of it
        return false;
    case CLineReader::Result::Failed:
        break;
    }
    m_strReply = StrFormat("recv() is failed with WinSock error #%d", m_socket->LastError());
    Close();  // a reply that comes late would answer the next command
    return false;
}
