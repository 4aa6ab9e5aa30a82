#pragma once
// The client side of one SMTP conversation (RFC 5321): HELO once, then any number of
// mail transactions. No QUIT and no RSET are ever sent. Every operation returns a
// success flag and leaves the last reply or failure text for GetError().
//
// A reply is read up to its line end, however the network splits it; a multi-line reply
// ("250-..." lines up to the last "250 ...") is read whole, and its text is its lines
// joined by one space. Bytes that arrive after a reply stay for the next one. The whole
// of each reply, and each wait while sending, is bounded by the time-out
// (SESSION_TIMEOUT_MS unless SetTimeout changes it).
//
// Failure texts, as GetError() gives them after a failed operation:
//   "gethostbyname(\"HOST\") failed with error N"   the host name did not resolve
//   "connect() failed with error N\n"                no connection (N is the time-out's
//                                                    number when the wait ran out)
//   "recv() is failed with WinSock error #N"         a receive failed or timed out
//   "sending command C is failed with WinSock error #N"   a command, or the end of data
//                                                    "\r\n.\r\n", could not be sent
//   "send() failed with WinSock error #N"            the message bytes could not be sent
//   "sending command V is failed: longer than 4093 bytes"  nothing was sent; V is the
//                                                    command's verb ("RCPT TO:", ...)
//   "sending command V is failed: it holds a line break"   nothing was sent
//   the reply's text                                 a reply without the expected code
//                                                    (on every line), or one cut short
//                                                    by a close (what arrived of it)
#include <cstddef>
#include <memory>
#include <string>

#include "mail/LineReader.h"
#include "mail/Session.h"
#include "platform/Connection.h"

class CSmtpSession {
public:
    CSmtpSession();  // over a plain TCP connection
    explicit CSmtpSession(std::unique_ptr<platform::Connection> connection);
    virtual ~CSmtpSession();
    CSmtpSession(const CSmtpSession&) = delete;
    CSmtpSession& operator=(const CSmtpSession&) = delete;

    // Greeting "220", then HELO heloName answered with "250".
    bool Connect(const std::string& host, unsigned short port, const std::string& heloName);
    // MAIL FROM:<from> and RCPT TO:<to> answered with "250", DATA with "354"; then the
    // length bytes of data exactly as given (already in transmission form: no dot is
    // added, no line end changed), the end of data "\r\n.\r\n", and its "250".
    // Stops at the first failure; nothing resets the server's transaction after one.
    bool SendMail(const std::string& from, const std::string& to, const char* data, std::size_t length);
    std::string GetError() const { return m_strReply; }

    void SetTimeout(int milliseconds) { m_nTimeoutMs = milliseconds; }

private:
    bool SendCommand(const std::string& command);
    // Reads one whole reply into m_strReply; true when each of its lines begins with the
    // first three characters of code.
    bool ReadReply(const char* code);

    std::string m_strReply;
    char m_buffer[SESSION_BUFFER_SIZE];  // incoming replies (commands are built apart, so
                                         // that bytes kept for the next reply survive)
    std::unique_ptr<platform::Connection> m_socket;
    int m_nTimeoutMs = SESSION_TIMEOUT_MS;
    CLineReader m_reader{m_buffer, sizeof m_buffer};
};
