#include "BareSmtpSender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

bool SendAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

BareSmtpSender::~BareSmtpSender()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool BareSmtpSender::Connect(const char* address, unsigned short port)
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
    return Reply("220") && Command("HELO bare", "250");
}

bool BareSmtpSender::Send(const std::string& from, const std::string& to, const char* data, std::size_t length)
{
    return Command("MAIL FROM:<" + from + ">", "250") && Command("RCPT TO:<" + to + ">", "250") &&
           Command("DATA", "354") && SendAll(m_fd, data, length) && SendAll(m_fd, "\r\n.\r\n", 5) && Reply("250");
}

bool BareSmtpSender::Command(const std::string& line, const char* code)
{
    const std::string bytes = line + "\r\n";
    return SendAll(m_fd, bytes.data(), bytes.size()) && Reply(code);
}

bool BareSmtpSender::Reply(const char* code)
{
    for (;;) {
        void* end = ::memmem(m_buffer, m_filled, "\r\n", 2);
        if (end) {
            const std::size_t used = static_cast<std::size_t>(static_cast<char*>(end) - m_buffer) + 2;
            const bool ok = std::strncmp(m_buffer, code, 3) == 0;
            const bool last = used < 6 || m_buffer[3] != '-';
            std::memmove(m_buffer, m_buffer + used, m_filled - used);
            m_filled -= used;
            if (!ok || last)
                return ok;
            continue;
        }
        if (m_filled == sizeof m_buffer)
            return false;
        const ssize_t got = ::recv(m_fd, m_buffer + m_filled, sizeof m_buffer - m_filled, 0);
        if (got <= 0)
            return false;
        m_filled += static_cast<std::size_t>(got);
    }
}
