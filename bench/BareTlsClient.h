#pragma once
// The least a client can do over TLS: a blocking socket with OpenSSL on it directly
// (no time-outs, no checks beyond the reply codes), for the raw TLS limit of the
// forwarding figures. The server's certificate is verified against the trust store
// (SSL_CERT_FILE) and the host name, like any real client.
#include <cstddef>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

class BareTlsClient {
public:
    ~BareTlsClient();
    bool Connect(const char* host, unsigned short port);  // TCP and the handshake
    bool Send(const char* data, std::size_t length);
    bool SendLine(const std::string& line) { return Send((line + "\r\n").data(), line.size() + 2); }
    // One line without its CR LF; false when the connection ended first.
    bool ReadLine(std::string& line);
    // Reads and throws away everything up to and including the line "." (a POP3
    // multi-line reply's end). Returns the bytes read.
    std::size_t DiscardUntilEndLine();

private:
    bool Fill();

    int m_fd = -1;
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    char m_buffer[65536];
    std::size_t m_start = 0;
    std::size_t m_filled = 0;
};
