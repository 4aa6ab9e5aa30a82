#include "BareTlsClient.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

BareTlsClient::~BareTlsClient()
{
    if (m_ssl != nullptr)
        SSL_free(m_ssl);
    if (m_context != nullptr)
        SSL_CTX_free(m_context);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool BareTlsClient::Connect(const char* host, unsigned short port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    m_fd = ::socket(found->ai_family, SOCK_STREAM, 0);
    const bool connected = m_fd >= 0 && ::connect(m_fd, found->ai_addr, found->ai_addrlen) == 0;
    ::freeaddrinfo(found);
    if (!connected)
        return false;
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(m_context);
    SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
    m_ssl = SSL_new(m_context);
    SSL_set1_host(m_ssl, host);
    SSL_set_tlsext_host_name(m_ssl, host);
    SSL_set_fd(m_ssl, m_fd);
    return SSL_connect(m_ssl) == 1;
}

bool BareTlsClient::Send(const char* data, std::size_t length)
{
    std::size_t written = 0;
    return SSL_write_ex(m_ssl, data, length, &written) == 1 && written == length;
}

bool BareTlsClient::Fill()
{
    if (m_start > 0) {
        std::memmove(m_buffer, m_buffer + m_start, m_filled - m_start);
        m_filled -= m_start;
        m_start = 0;
    }
    std::size_t got = 0;
    if (m_filled == sizeof m_buffer || SSL_read_ex(m_ssl, m_buffer + m_filled, sizeof m_buffer - m_filled, &got) != 1)
        return false;
    m_filled += got;
    return true;
}

bool BareTlsClient::ReadLine(std::string& line)
{
    for (;;) {
        const void* end = std::memchr(m_buffer + m_start, '\n', m_filled - m_start);
        if (end != nullptr) {
            const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(end) - m_buffer);
            line.assign(m_buffer + m_start, stop > m_start && m_buffer[stop - 1] == '\r' ? stop - 1 - m_start : stop - m_start);
            m_start = stop + 1;
            return true;
        }
        if (!Fill())
            return false;
    }
}

std::size_t BareTlsClient::DiscardUntilEndLine()
{
    std::size_t total = 0;
    std::string line;
    while (ReadLine(line)) {
        total += line.size() + 2;
        if (line == ".")
            break;
    }
    return total;
}
