#pragma once
// The client side of one SMTP conversation (RFC 5321): HELO once, then any number of
// mail transactions. No QUIT and no RSET are ever sent. Every operation returns a
// success flag and leaves the last reply or failure text for GetError().
//
// A reply is read up to its line end, however the network splits it; a multi-line reply
// ("250-..." lines up to the last "250 ...") is read whole, and its text is its lines
// joined by one space. Bytes that arrive after a reply stay for the next one. The whole
// of each reply, and each wait while sending, is bounded by the time-out
// (SESSION_TIMEOUT_MS unless SetTimeout changes it). A send or receive that fails or
// times out closes the connection: no reply that comes after it is read, and every
// later operation fails at its first send with the platform's not-connected number.
//
// Failure texts, as GetError() gives them after a failed operation:
//   "gethostbyname(\"HOST\") failed with error N"   the host name did not resolve
//   "connect() failed with error N\n"                no connection (N is the time-out's
//                                                    number when the wait ran out)
//   "recv() is failed with WinSock error #N"         a receive failed or timed out
//   "sending command C is failed with WinSock error #N"   a command, or the end of data
//                                                    "\r\n.\r\n", could not be sent
//   "send() failed with WinSock error #N"            the message bytes could not be sent
//   "The message is not sent in time: B bytes in S s, less than 1024 bytes a second
//    after the first 60 s"                           the server took the text too slowly
//   "sending command V is failed: longer than 4093 bytes"  nothing was sent; V is the
//                                                    command's verb ("RCPT TO:", ...)
//   "sending command V is failed: it holds a line break"   nothing was sent
//   the reply's text                                 a reply without the expected code
//                                                    (on every line), or one cut short
//                                                    by a close (what arrived of it);
//                                                    also a refused STARTTLS or login;
//                                                    its control characters are shown
//                                                    as \xNN (ShownServerText)
//   "TLS failed: ..."                                the encrypted connection could not be
//                                                    set up, or the server's certificate
//                                                    was refused (the cause in plain words)
//   "The SMTP login is not sent: ..."                a user is set, and the connection is
//                                                    neither encrypted nor to loopback
//   "The security setting N is none of ..."          a security setting outside 0..2
//   NO_CONNECTION_TEXT                               the session was given no connection
//
// Security and login (SetSecurity, SetLogin), all inside Connect:
//   SECURITY_NONE, no user: the greeting and HELO, exactly as always.
//   SECURITY_NONE with a user: the greeting, EHLO, the login.
//   SECURITY_STARTTLS: the greeting, EHLO, STARTTLS and its "220", the handshake on the
//     same connection, EHLO again inside (RFC 3207), the login when a user is set.
//   SECURITY_TLS: the handshake before the greeting, then EHLO and the login as above.
//   The login (RFC 4954) is AUTH PLAIN with the initial response, or AUTH LOGIN when the
//   server offers only that; "235" accepts it. User name and password never go over a
//   connection that is not encrypted unless its peer is a loopback address, and never
//   into a failure text.
#include <cstddef>
#include <memory>
#include <string>

#include <vector>

#include "mail/LineReader.h"
#include "mail/Security.h"
#include "mail/Session.h"
#include "platform/Connection.h"
#include "platform/Tls.h"

class CSmtpSession {
public:
    // connection: the stream the session talks through, not yet connected; without one
    // every operation fails with NO_CONNECTION_TEXT. secure: the maker of the encrypted
    // stream that STARTTLS and SSL/TLS wrap it in.
    explicit CSmtpSession(std::unique_ptr<platform::Connection> connection, platform::TlsFactory secure = nullptr);
    virtual ~CSmtpSession();
    CSmtpSession(const CSmtpSession&) = delete;
    CSmtpSession& operator=(const CSmtpSession&) = delete;

    // Greeting "220", then HELO heloName answered with "250" (with security or a login:
    // EHLO, STARTTLS and AUTH as above).
    bool Connect(const std::string& host, unsigned short port, const std::string& heloName);
    // MAIL FROM:<from> and RCPT TO:<to> answered with "250", DATA with "354"; then the
    // length bytes of data, already in transmission form (dots doubled as a POP3 server
    // doubles them) and made safe as TransmissionText.h says: lone CR and LF become
    // CR LF, no line of one dot is left, the text ends with CR LF; a text of CR LF lines
    // goes out byte for byte. Then the end of data "\r\n.\r\n" and its "250". The text
    // must go out within the time-out and one second for each SESSION_LEAST_RATE bytes.
    // Stops at the first failure; nothing resets the server's transaction after one.
    bool SendMail(const std::string& from, const std::string& to, const char* data, std::size_t length);
    std::string GetError() const { return m_strReply; }

    void SetTimeout(int milliseconds) { m_nTimeoutMs = milliseconds; }
    // The least rate of a text past the time-out; SESSION_LEAST_RATE unless a test changes it.
    void SetLeastRate(int bytesPerSecond) { m_nLeastRate = bytesPerSecond; }

    // How Connect secures the connection (SECURITY_NONE unless set) and, when fingerprint
    // is not empty, the SHA-256 of the one certificate the server may show.
    void SetSecurity(unsigned security, const std::string& fingerprint)
    {
        m_nSecurity = security;
        m_strFingerprint = fingerprint;
    }
    // The SMTP login; an empty user means none.
    void SetLogin(const std::string& user, const std::string& pass)
    {
        m_strUser = user;
        m_strPass = pass;
    }

private:
    bool SendCommand(const std::string& command);
    // The text of a mail in its transmission form, within the time-out and the least rate.
    bool SendText(const char* data, std::size_t length);
    // Sends a command that carries credentials: a failure text shows only shown.
    bool SendSecret(const std::string& command, const char* shown);
    // Reads one whole reply into m_strReply; true when each of its lines begins with the
    // first three characters of code. The reply's lines stay in m_replyLines.
    bool ReadReply(const char* code);
    // After a send or receive that failed or timed out the conversation is out of step:
    // a reply that comes late would answer a later command. Closes the connection, so
    // every later operation fails at its first send; gives false.
    bool GiveUp();
    // EHLO and its "250", whose lines name the server's extensions.
    bool Hello(const std::string& heloName);
    // STARTTLS, its "220" and the handshake on the same connection.
    bool StartTls(const std::string& host);
    // AUTH PLAIN or AUTH LOGIN, answered with "235".
    bool Login(const std::string& host);
    // The mechanisms of the last EHLO reply's AUTH line, upper-case and space-separated
    // with one space in front and behind (" PLAIN LOGIN "); empty when it has none.
    std::string OfferedMechanisms() const;

    std::string m_strReply;
    char m_buffer[SESSION_BUFFER_SIZE];  // incoming replies (commands are built apart, so
                                         // that bytes kept for the next reply survive)
    std::unique_ptr<platform::Connection> m_socket;
    int m_nTimeoutMs = SESSION_TIMEOUT_MS;
    int m_nLeastRate = SESSION_LEAST_RATE;
    CLineReader m_reader{m_buffer, sizeof m_buffer, CLineReader::LineEnd::Lf};
    std::vector<std::string> m_replyLines;  // the last reply's lines (the first few dozen)
    unsigned m_nSecurity = SECURITY_NONE;
    std::string m_strFingerprint;
    std::string m_strUser;
    std::string m_strPass;
    platform::TlsFactory m_tlsFactory;
    bool m_bSecured = false;  // the connection is encrypted
};
