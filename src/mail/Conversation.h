#pragma once
// The command-and-reply engine under the mail sessions: one conversation with a server
// over one connection. It connects (securing the connection as asked), sends command
// lines, reads reply lines through its one line reader, and keeps the last reply or
// failure text with its kind. What a reply is, a protocol says with a CReplyShape (POP3:
// one line; SMTP: lines up to the one without a '-' after its code); the rules here are
// every protocol's:
//   - a command is one line: one that holds CR or LF, or is longer than
//     SESSION_MAX_COMMAND, is refused (BadArgument) and nothing of it is sent;
//   - every wait is bounded: the connection and each send by the time-out, a whole reply
//     by the time-out, a whole text by the time-out and the least rate;
//   - a send or receive that fails or runs out, and a reply cut short by a close, close
//     the connection, so that a reply that comes late never answers a later command:
//     every later command fails at its send;
//   - a server's refusal is no failure of the conversation: it goes on.
//
// Failure texts it leaves, with their kinds:
//   "gethostbyname(\"HOST\") failed with error N"    Resolve
//   "connect() failed with error N" + the session's  Connect (TimedOut, Cancelled when the
//   line end                                          wait ran out or was cancelled)
//   "recv() is failed with WinSock error #N"          ConnectionLost, TimedOut, Cancelled
//   "sending command C is failed with WinSock error #N"   the same kinds, or NoConnection
//                                                     when an earlier failure closed the
//                                                     connection; C is the verb alone for
//                                                     a command that carries a secret
//   what arrived of a reply cut short by a close      ConnectionLost
//   "sending command V is failed: longer than 4093 bytes"  BadArgument (V the verb)
//   "sending command V is failed: it holds a line break"   BadArgument
//   "TLS failed: ..."                                 Tls
//   "The security setting N is none of ..."           BadSetting
//   NO_CONNECTION_TEXT                                NoConnection
//   SlowTransferText(...)                             TimedOut (a text behind the least rate)
#include <cstddef>
#include <memory>
#include <string>

#include "base/Deadline.h"
#include "mail/FailureKind.h"
#include "mail/LineReader.h"
#include "mail/Session.h"
#include "platform/Connection.h"
#include "platform/Tls.h"

// What a protocol says a reply is. The engine hands it the reply's lines as they arrive
// and, where a line announces one (IMAP's {n}), the literal of bytes that follows it (as
// imap::ResponseAssembler puts a response together).
class CReplyShape {
public:
    enum class Next {
        Complete,  // the reply is whole
        Line,      // it goes on with another line
        Literal,   // LiteralSize() bytes follow, for TakeLiteral
        TooLarge,  // a literal, or the reply, beyond what the shape takes: the engine gives up
    };
    virtual ~CReplyShape() = default;
    // The next line, without its line end.
    virtual Next Take(const std::string& line) = 0;
    // The literal that the last step announced: its size, then its bytes.
    virtual std::size_t LiteralSize() const { return 0; }
    virtual Next TakeLiteral(std::string /*bytes*/) { return Next::TooLarge; }
    // What GetError() shows of the reply taken so far (also of one cut short by a close).
    virtual std::string Text() const = 0;
};

class CConversation {
public:
    // connection: the stream to talk through, not yet connected (none: every operation
    // fails with NO_CONNECTION_TEXT); secure: the maker of the encrypted stream that TLS
    // wraps it in; lineEnd: what ends the protocol's reply lines.
    CConversation(std::unique_ptr<platform::Connection> connection, platform::TlsFactory secure,
                  CLineReader::LineEnd lineEnd);
    ~CConversation();
    CConversation(const CConversation&) = delete;
    CConversation& operator=(const CConversation&) = delete;

    // The bound on every wait; SESSION_TIMEOUT_MS unless a caller (a test) changes it.
    void SetTimeout(int milliseconds) { m_nTimeoutMs = milliseconds; }
    int Timeout() const { return m_nTimeoutMs; }
    // The least rate of a text past the time-out; SESSION_LEAST_RATE unless changed.
    void SetLeastRate(int bytesPerSecond) { m_nLeastRate = bytesPerSecond; }
    int LeastRate() const { return m_nLeastRate; }

    // Connects to peer.host at port: in plain text (SECURITY_NONE, SECURITY_STARTTLS) or
    // inside TLS from the first byte (SECURITY_TLS), verifying the server as peer says.
    // A security value outside these is refused before anything is sent. The text of a
    // connection that could not be made ends with failureEnd.
    bool Connect(const platform::TlsPeer& peer, unsigned short port, unsigned security, const char* failureEnd);
    // The upgrade of STLS and STARTTLS: the connected stream wrapped in TLS and the
    // handshake run within the time-out. Bytes that came in plain text before it are dropped.
    bool StartTls(const platform::TlsPeer& peer);
    // The connection is encrypted (by Connect or StartTls).
    bool IsSecured() const { return m_bSecured; }
    // The connected peer's numeric address; empty when unknown.
    std::string PeerAddress() const;

    // Whether command can go out as one line; if not, fails (BadArgument) naming verb.
    bool CanSend(const std::string& command, const std::string& verb);
    // Sends command and CR LF when it can go out. A failure to send names the command, or
    // verb alone when secret (a password, credentials).
    bool Send(const std::string& command, const std::string& verb, bool secret = false);
    // Sends bytes as they are: what is no single command line (the end of a mail's data,
    // a command that goes in pieces around its literals). A failure names them as shown.
    bool SendBytes(const char* data, std::size_t length, const std::string& shown);

    // Reads one reply, line by line (and literal by literal) into reply until it is whole,
    // all within the time-out (or deadline). Its text (reply.Text()) becomes the last
    // text, of kind None: whether it is positive is the protocol's to say (Refuse). A
    // literal larger than the shape takes gives up as TooLarge with the text so far.
    bool ReadReply(CReplyShape& reply);
    bool ReadReply(CReplyShape& reply, const Deadline& deadline);
    // Reads one line without its line end, within deadline, leaving the last text as it
    // is; a line cut short by a close fails with what arrived of it.
    bool ReadLine(std::string& line, const Deadline& deadline);

    // The lines and bytes of a text that follows a reply (a listing, a message), bounded
    // as a whole by transfer and each wait by the time-out. A failed or late wait gives up
    // with the receive's text, or, past the least rate, SlowTransferText(what, ...).
    //   ReadTextLine: one line of up to longest bytes (overlong: it had more); Closed
    //   when the server closed first (nothing is set: the caller says what was cut).
    CLineReader::Result ReadTextLine(std::string& line, std::size_t longest, bool& overlong,
                                     const TransferDeadline& transfer, const std::string& what);
    //   ReceiveText: into buffer, at most room bytes: first those that came after the
    //   last line, then one receive. The bytes received, 0 when the server closed first
    //   (nothing is set), -1 after giving up. Keep hands back what followed the text.
    long ReceiveText(char* buffer, std::size_t room, const TransferDeadline& transfer, const std::string& what);
    void Keep(const char* data, std::size_t count) { m_reader.Keep(data, count); }
    //   SendText: as many of length bytes as the connection takes at once; -1 after
    //   giving up ("send() failed with WinSock error #N", or the slow text).
    long SendText(const char* data, std::size_t length, const TransferDeadline& transfer, const std::string& what);

    // The last reply or failure text, and its kind (None for a positive reply).
    const std::string& Text() const { return m_strReply; }
    FailureKind Kind() const { return m_kind; }

    // The last reply was a refusal (or no reply of the protocol at all): its text stays,
    // of kind; the conversation goes on. False.
    bool Refuse(FailureKind kind);
    // A failure of the session's own: text of kind; the conversation goes on. False.
    bool Fail(FailureKind kind, std::string text);
    // A failure that leaves the conversation out of step: text of kind, and the
    // connection closed. False.
    bool GiveUp(FailureKind kind, std::string text);

    // Closes the connection at once; safe to call twice. The last text stays.
    void Close();
    bool IsOpen() const { return m_connection && m_connection->IsOpen(); }

private:
    // At most room bytes into buffer: those that came after the last line, else one
    // receive within waitMs. As Connection::Receive: 0 for a close, -1 for a failure.
    long Receive(char* buffer, std::size_t room, int waitMs);
    // The literal that reply announced, within deadline; next gets what follows it.
    bool ReadLiteral(CReplyShape& reply, const Deadline& deadline, CReplyShape::Next& next);
    // The kind of the connection's last failure in a conversation (in a connect: Connect
    // for a refusal).
    FailureKind KindOfStream(FailureKind other) const;
    // Gives up with the text of a failed wait of a transfer: the slow text when the
    // least rate ended it (wait was cut short to that end), else format with the error.
    bool TransferFailed(const TransferDeadline& transfer, int wait, const std::string& what, const char* format);
    // The wait for the next piece of a transfer: the time-out, or less where the least
    // rate ends the transfer sooner, and a millisecond more, so that a wait that runs out
    // has passed that end. 0 once it has.
    int PieceWait(const TransferDeadline& transfer) const;

    std::string m_strReply;
    FailureKind m_kind = FailureKind::None;
    char m_buffer[SESSION_BUFFER_SIZE];  // reply lines; bytes past a line end stay for the next
    CLineReader m_reader;
    std::unique_ptr<platform::Connection> m_connection;
    platform::TlsFactory m_tlsFactory;
    int m_nTimeoutMs = SESSION_TIMEOUT_MS;
    int m_nLeastRate = SESSION_LEAST_RATE;
    bool m_bSecured = false;
};
