#include "BarePop3Client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

BarePop3Client::~BarePop3Client() { Close(); }

bool BarePop3Client::Connect(const char* address, unsigned short port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, address, &to.sin_addr) != 1)
        return false;
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        return false;
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_filled = 0;
    return ReadLine();
}

bool BarePop3Client::Command(const std::string& command)
{
    const std::string line = command + "\r\n";
    return ::send(m_fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size()) && ReadLine();
}

bool BarePop3Client::ReadLine()
{
    for (;;) {
        void* end = ::memmem(m_buffer, m_filled, "\r\n", 2);
        if (end) {
            const std::size_t used = static_cast<std::size_t>(static_cast<char*>(end) - m_buffer) + 2;
            const bool ok = std::strncmp(m_buffer, "+OK", 3) == 0;
            std::memmove(m_buffer, m_buffer + used, m_filled - used);
            m_filled -= used;
            return ok;
        }
        if (m_filled == sizeof m_buffer)
            return false;
        const ssize_t got = ::recv(m_fd, m_buffer + m_filled, sizeof m_buffer - m_filled, 0);
        if (got <= 0)
            return false;
        m_filled += static_cast<std::size_t>(got);
    }
}

std::size_t BarePop3Client::RetrieveAndDiscard(int n)
{
    const std::string line = "RETR " + std::to_string(n) + "\r\n";
    if (::send(m_fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return 0;
    // The server sends nothing after the end line, so it is the last five bytes read.
    char tail[5] = {};
    std::size_t total = 0;
    for (;;) {
        const ssize_t got = ::recv(m_fd, m_buffer, sizeof m_buffer, 0);
        if (got <= 0)
            return total;
        total += static_cast<std::size_t>(got);
        if (got >= 5) {
            std::memcpy(tail, m_buffer + got - 5, 5);
        } else {
            std::memmove(tail, tail + got, 5 - static_cast<std::size_t>(got));
            std::memcpy(tail + 5 - got, m_buffer, static_cast<std::size_t>(got));
        }
        if (total >= 5 && std::memcmp(tail, "\r\n.\r\n", 5) == 0)
            return total;
    }
}

void BarePop3Client::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
