#pragma once
// The least an SMTP client can do over a blocking socket: the yardstick for the
// forwarding figures. No time-outs, no checks beyond the reply codes.
#include <cstddef>
#include <string>

#include "BareSocket.h"

class BareSmtpSender {
public:
    ~BareSmtpSender();
    bool Connect(const char* address, unsigned short port);  // greeting and HELO
    // MAIL FROM, RCPT TO, DATA, the bytes (already dot-stuffed), the end of data.
    bool Send(const std::string& from, const std::string& to, const char* data, std::size_t length);

private:
    bool Command(const std::string& line, const char* code);
    bool Reply(const char* code);  // one reply, multi-line replies included

    bare::Socket m_socket = bare::kNoSocket;
    char m_buffer[4096];
    std::size_t m_filled = 0;
};
