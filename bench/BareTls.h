#pragma once
// The encrypted stream under the bare TLS client: a blocking socket with the OS's own
// TLS on it directly (OpenSSL on Linux, SChannel on Windows): the handshake, records
// out and in, nothing more (no time-outs). The server's certificate is verified against
// the trust store and the host name, like any real client. posix/ and win32/ give it.
#include <cstddef>
#include <memory>

class BareTls {
public:
    BareTls();
    ~BareTls();
    bool Connect(const char* host, unsigned short port);  // TCP and the handshake
    bool Write(const char* data, std::size_t length);
    // Decrypted bytes (at most room), 0 at the server's close, < 0 on failure.
    long Read(char* buffer, std::size_t room);

private:
    struct Session;
    std::unique_ptr<Session> m_session;
};
