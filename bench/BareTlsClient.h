#pragma once
// The least a client can do over TLS (BareTls): the raw TLS limit of the forwarding
// figures. Lines in, bytes out, no checks beyond the reply codes.
#include <cstddef>
#include <string>

#include "BareTls.h"

class BareTlsClient {
public:
    bool Connect(const char* host, unsigned short port) { return m_tls.Connect(host, port); }
    bool Send(const char* data, std::size_t length) { return m_tls.Write(data, length); }
    bool SendLine(const std::string& line) { return Send((line + "\r\n").data(), line.size() + 2); }
    // One line without its CR LF; false when the connection ended first.
    bool ReadLine(std::string& line);
    // Reads and throws away everything up to and including the line "." (a POP3
    // multi-line reply's end). Returns the bytes read.
    std::size_t DiscardUntilEndLine();

private:
    bool Fill();

    BareTls m_tls;
    char m_buffer[65536];
    std::size_t m_start = 0;
    std::size_t m_filled = 0;
};
