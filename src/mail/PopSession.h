#pragma once
// The client side of one POP3 conversation (RFC 1939). It only reads: no QUIT, DELE
// or RSET is ever sent, so the mailbox stays as it was found. Every operation returns
// a success flag and leaves the last reply or failure text for GetError(); that text
// never holds the password.
//
// A reply is one line: it is received into the session's buffer until CR LF, and bytes
// that arrive after the line end are kept for the next reply (and for Retrieve). Every
// wait is bounded by the time-out (SESSION_TIMEOUT_MS unless SetTimeout changes it).
// A send or receive that fails or times out closes the connection, so that a reply that
// comes late never answers a later command: every later operation fails at its send
// with the platform's not-connected number.
//
// Failure texts, as GetError() gives them after a failed operation:
//   "gethostbyname(\"HOST\") failed with error N"   the host name did not resolve
//   "connect() failed with error N"                  no connection (N is the time-out's
//                                                    number when the wait ran out)
//   "recv() is failed with WinSock error #N"         a receive failed or timed out
//   "sending command C is failed with WinSock error #N"   a send failed ("PASS" alone
//                                                    for the password command)
//   "sending command V is failed: longer than 4093 bytes"  nothing was sent; V is the
//                                                    command's first word
//   the reply line without its CR LF                 a reply not beginning with "+OK",
//                                                    or one cut short by a close (what
//                                                    arrived); a line longer than the
//                                                    buffer gives its first 4094 bytes;
//                                                    its control characters are shown
//                                                    as \xNN (ShownServerText)
//   "Not exist message N"                            Retrieve of a number above the count
//   "Message N does not fit in R bytes"              Retrieve ran out of room
//   "The connection closed before the end of message N: B bytes arrived"
//                                                    the text was cut short
//   "Message N is not received in time: B bytes in S s, less than 1024 bytes a second
//    after the first 60 s"                           the text came too slowly
//   "TLS failed: ..."                                the encrypted connection could not be
//                                                    set up, or the server's certificate
//                                                    was refused (the cause in plain words)
//   "The security setting N is none of ..."          a security setting outside 0..2
//   NO_CONNECTION_TEXT                               the session was given no connection
//
// Security (SetSecurity): SECURITY_NONE talks plain text, exactly as it always has;
// SECURITY_STARTTLS reads the greeting, sends "STLS" and, after its "+OK", runs the
// handshake on the same connection (a refusal fails Connect with the server's reply);
// SECURITY_TLS runs the handshake before the greeting. USER and PASS then go inside.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mail/LineReader.h"
#include "mail/Security.h"
#include "mail/Session.h"
#include "platform/Connection.h"
#include "platform/Tls.h"

// Bounds on what a UIDL listing may hold: its ids are kept whole, but the server's bytes
// are untrusted.
constexpr std::size_t UIDL_MAX_LINE = 64 * 1024;
constexpr std::size_t UIDL_SPARE_LINES = 1000;  // lines beyond the message count
constexpr std::size_t UIDL_MAX_BYTES = std::size_t{64} * 1024 * 1024;
// The most of a header that TOP reads; a real one is a few kilobytes.
constexpr std::size_t TOP_MAX_BYTES = 256 * 1024;

class CPopSession {
public:
    // connection: the stream the session talks through, not yet connected; without one
    // every operation fails with NO_CONNECTION_TEXT. secure: the maker of the encrypted
    // stream that STLS and SSL/TLS wrap it in.
    explicit CPopSession(std::unique_ptr<platform::Connection> connection, platform::TlsFactory secure = nullptr);
    virtual ~CPopSession();
    CPopSession(const CPopSession&) = delete;
    CPopSession& operator=(const CPopSession&) = delete;

    // Connects and reads the greeting; true when it begins with "+OK".
    bool Connect(const std::string& host, unsigned short port);
    // USER, PASS and STAT; true when all three replies begin with "+OK". Sets m_nCount
    // from the STAT reply (0 when it has no count); a failure leaves m_nCount as it was.
    bool Login(const std::string& user, const std::string& pass);
    // The size of message n from its LIST reply, 0 on any failure.
    int GetSize(int n);
    // UIDL (RFC 1939): the lines of the listing of every message's unique id, each as the
    // server sent it ("1 whqtswO00WBw418f9t5JxYwZ"; a leading dot unstuffed), without the
    // status and end lines. False when the server refuses (GetError() has its reply) or
    // the listing does not arrive whole: a line longer than UIDL_MAX_LINE, more lines than
    // the count and UIDL_SPARE_LINES, or UIDL_MAX_BYTES in all fail it ("The UIDL listing
    // ..."), as a close or time-out does, and so does a listing that does not arrive
    // within the time-out and one second for each SESSION_LEAST_RATE bytes ("The UIDL
    // listing is not received in time: ...").
    bool ListUniqueIds(std::vector<std::string>& lines);
    // RETR n into buffer (at most room bytes, NUL-terminated), the status line removed,
    // dot-stuffing kept, the text ending with the CR LF of its last line. A status line
    // that does not begin with "+OK" fails at once. The text fails, and the connection
    // is closed, when it is cut short (a close before the end line, whether plain or in
    // TLS), runs out of room, or does not arrive within the time-out and one second for
    // each SESSION_LEAST_RATE bytes. A success leaves GetError() as it was. *length,
    // when given, receives the number of text bytes written (without the NUL); after a
    // failure the buffer holds what arrived, NUL-terminated. Of bytes that arrive after
    // the end line, the next reply gets at most a session buffer's worth.
    // When the room is full and grow is given, grow is asked for more: it returns the
    // buffer (moved if need be, its first `filled` bytes kept) with room enlarged, or
    // nullptr when there is no more, which fails the retrieval as out of room.
    using RoomGrower = std::function<char*(std::size_t filled, std::size_t& room)>;
    bool Retrieve(int n, char* buffer, std::size_t room, std::size_t* length = nullptr,
                  const RoomGrower& grow = nullptr);
    // TOP n 0: the header of message n, as Retrieve reads a text (and failing as it does),
    // dot-stuffing undone, at most TOP_MAX_BYTES ("Message N does not fit in R bytes"
    // beyond that). The mailbox stays as it is.
    bool Top(int n, std::string& header);
    // True once Login has sent the password over a connection that is not encrypted to
    // a peer that is not this machine's loopback (or that the connection cannot name).
    bool PasswordWentInPlain() const { return m_bPassInPlain; }
    // Closes the connection at once; no logout command is sent. Safe to call twice.
    void Close();
    // False once the connection is gone: closed here, after a failed send or receive, or
    // by the server. Every later command then fails without being sent.
    bool IsConnected() const;
    std::string GetError() const { return m_strReply; }

    // The bound on every wait; SESSION_TIMEOUT_MS unless a caller (a test) changes it.
    void SetTimeout(int milliseconds) { m_nTimeoutMs = milliseconds; }
    // The least rate of a text past the time-out; SESSION_LEAST_RATE unless a test changes it.
    void SetLeastRate(int bytesPerSecond) { m_nLeastRate = bytesPerSecond; }

    // How Connect secures the connection (SECURITY_NONE unless set) and, when fingerprint
    // is not empty, the SHA-256 of the one certificate the server may show. Set before
    // Connect.
    void SetSecurity(unsigned security, const std::string& fingerprint)
    {
        m_nSecurity = security;
        m_strFingerprint = fingerprint;
    }
    int m_nCount = 0;

private:
    bool SendCommand(const std::string& command);
    // Reads one reply line into m_strReply (as ShownServerText shows it) and, when reply
    // is given, the line as it came; true when it begins with "+OK".
    bool ReadReply(std::string* reply = nullptr);
    // Reads one line without its CR LF into line. False when no whole line arrived, with
    // the failure text (or what arrived) in m_strReply.
    bool ReadLine(std::string& line);
    bool ReadLine(std::string& line, const Deadline& deadline);
    // Runs the handshake on the connected stream, which becomes the encrypted one.
    bool StartTls(const std::string& host);
    // Sends command (RETR or TOP of message n) and reads its text as Retrieve says.
    bool ReceiveText(const std::string& command, int n, char* buffer, std::size_t room, std::size_t* length,
                     const RoomGrower& grow);

    std::string m_strReply;
    char m_buffer[SESSION_BUFFER_SIZE];
    std::unique_ptr<platform::Connection> m_socket;
    int m_nTimeoutMs = SESSION_TIMEOUT_MS;
    int m_nLeastRate = SESSION_LEAST_RATE;
    // Replies are read into m_buffer; bytes after a line end stay there for the next
    // reply and for Retrieve.
    CLineReader m_reader{m_buffer, sizeof m_buffer, CLineReader::LineEnd::CrLf};
    unsigned m_nSecurity = SECURITY_NONE;
    std::string m_strFingerprint;
    platform::TlsFactory m_tlsFactory;
    bool m_bPassInPlain = false;
};
