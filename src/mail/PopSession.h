#pragma once
// The client side of one POP3 conversation (RFC 1939). It only reads: no QUIT, DELE
// or RSET is ever sent, so the mailbox stays as it was found. Every operation returns
// a success flag and leaves the last reply or failure text for GetError(); that text
// never holds the password.
#include <cstddef>
#include <memory>
#include <string>

#include "mail/Session.h"
#include "platform/Connection.h"

class CPopSession {
public:
    CPopSession();  // over a plain TCP connection
    explicit CPopSession(std::unique_ptr<platform::Connection> connection);
    virtual ~CPopSession();
    CPopSession(const CPopSession&) = delete;
    CPopSession& operator=(const CPopSession&) = delete;

    // Connects and reads the greeting; true when it begins with "+OK".
    bool Connect(const std::string& host, unsigned short port);
    // USER, PASS and STAT; true when all three replies begin with "+OK". Sets m_nCount.
    bool Login(const std::string& user, const std::string& pass);
    // The size of message n from its LIST reply, 0 on any failure.
    int GetSize(int n);
    // RETR n into buffer (at most room bytes, NUL-terminated), the status line removed,
    // dot-stuffing kept, the text ending with the CR LF of its last line.
    // *length, when given, receives the number of text bytes written (without the NUL).
    bool Retrieve(int n, char* buffer, std::size_t room, std::size_t* length = nullptr);
    // Closes the connection at once; no logout command is sent.
    void Close();
    std::string GetError() const { return m_strReply; }

    // The bound on every wait; SESSION_TIMEOUT_MS unless a caller (a test) changes it.
    void SetTimeout(int milliseconds) { m_nTimeoutMs = milliseconds; }

    int m_nCount = 0;

private:
    bool SendCommand(const std::string& command);
    bool ReadReply();

    std::string m_strReply;
    char m_buffer[SESSION_BUFFER_SIZE];
    std::unique_ptr<platform::Connection> m_socket;
    int m_nTimeoutMs = SESSION_TIMEOUT_MS;
    // Bytes that arrived after the last reply's line end, kept for the next reply.
    std::size_t m_nPending = 0;
};
