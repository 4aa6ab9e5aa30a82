#include "realserver/RecordingRelay.h"

#ifndef _WIN32

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

constexpr int kPollMs = 50;  // how often a waiting thread looks at the stop flag

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool SendAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t sent = ::send(fd, data, length, kSendFlags);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

RecordingRelay::RecordingRelay(std::uint16_t upstreamPort) : m_upstreamPort(upstreamPort)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

RecordingRelay::~RecordingRelay()
{
    m_stopping = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread& thread : m_threads)
        thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

std::vector<std::string> RecordingRelay::Sent()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_active > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

void RecordingRelay::AcceptLoop()
{
    while (!m_stopping) {
        pollfd waiting{m_listen, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_active;
        m_sent.emplace_back();
        m_threads.emplace_back([this, client, index = m_sent.size() - 1] { Relay(client, index); });
    }
}

void RecordingRelay::Relay(int client, std::size_t index)
{
    const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(m_upstreamPort);
    if (upstream >= 0 && ::connect(upstream, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        char buffer[64 * 1024];
        bool open = true;
        while (open && !m_stopping) {
            pollfd ends[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
            if (::poll(ends, 2, kPollMs) <= 0)
                continue;
            for (int side = 0; side < 2 && open; ++side) {
                if (ends[side].revents == 0)
                    continue;
                const ssize_t got = ::recv(ends[side].fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    open = false;  // either side's close ends the relayed connection
                    break;
                }
                if (side == 0) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_sent[index].append(buffer, static_cast<std::size_t>(got));
                }
                open = SendAll(ends[1 - side].fd, buffer, static_cast<std::size_t>(got));
            }
        }
    }
    if (upstream >= 0)
        ::close(upstream);
    ::close(client);
    --m_active;
}

#endif
