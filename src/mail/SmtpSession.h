#pragma once
// The client side of one SMTP conversation (RFC 5321): HELO once, then any number of
// mail transactions. No QUIT and no RSET are ever sent. Every operation returns a
// success flag and leaves the last reply or failure text for GetError().
#include <cstddef>
#include <memory>
#include <string>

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
    // MAIL FROM, RCPT TO, DATA, the length bytes of data as given, then "\r\n.\r\n".
    bool SendMail(const std::string& from, const std::string& to, const char* data, std::size_t length);
    std::string GetError() const { return m_strReply; }

    void SetTimeout(int milliseconds) { m_nTimeoutMs = milliseconds; }

private:
    bool SendCommand(const std::string& command);
    bool ReadReply(const char* code);

    std::string m_strReply;
    char m_buffer[SESSION_BUFFER_SIZE];
    std::unique_ptr<platform::Connection> m_socket;
    int m_nTimeoutMs = SESSION_TIMEOUT_MS;
    std::size_t m_nPending = 0;
};
