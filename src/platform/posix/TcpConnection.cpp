// Plain TCP connection over POSIX sockets, and the loopback listener whose connections
// are such. Error numbers are errno values.
#include "platform/Connection.h"
#include "platform/Listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

namespace platform {

int TimedOutErrorNumber() { return ETIMEDOUT; }

FailureCause FailureCauseOf(int error)
{
    return error == ETIMEDOUT ? FailureCause::TimedOut : error == ECANCELED ? FailureCause::Aborted : FailureCause::Other;
}

namespace {

// getaddrinfo reports its own codes; give the numbers that the resolver's
// h_errno would carry, so a failure text reads as it does with gethostbyname.
int ResolverErrorNumber(int gaiError)
{
    switch (gaiError) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return HOST_NOT_FOUND;
    case EAI_AGAIN:
        return TRY_AGAIN;
    case EAI_SYSTEM:
        return errno;
    default:
        return NO_RECOVERY;
    }
}

// Waits until fd is ready for events or the deadline passes. Returns 1 when
// ready, 0 on time-out, -1 on failure (errno set).
int WaitFor(int fd, short events, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready >= 0 || errno != EINTR)
            return ready > 0 ? 1 : ready;
    }
}

class TcpConnection final : public Connection {
public:
    TcpConnection() = default;
    // A socket connected already (one a listener accepted), to peer.
    TcpConnection(int fd, std::string peer) : m_fd(fd), m_peer(std::move(peer))
    {
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL, 0) | O_NONBLOCK);
    }
    ~TcpConnection() override { Close(); }

    ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        Close();
        if (m_aborted) {
            m_lastError = ECANCELED;
            return ConnectResult::NotConnected;
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(port);
        const int resolved = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        if (resolved != 0 || found == nullptr) {
            m_lastError = ResolverErrorNumber(resolved);
            return ConnectResult::NotResolved;
        }
        // Each address in the resolver's order, all within the one time-out.
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
        m_lastError = ETIMEDOUT;
        for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 && address != found) {
                m_lastError = ETIMEDOUT;
                break;
            }
            if (ConnectTo(*address, static_cast<int>(left > 0 ? left : 0)))
                break;
        }
        ::freeaddrinfo(found);
        if (m_fd < 0)
            return ConnectResult::NotConnected;
        // Commands are small writes after large ones: do not let Nagle hold them back.
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return ConnectResult::Connected;
    }

    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        return SendEach(data, length, timeoutMs);
    }

    long Send(const char* data, std::size_t length, int timeoutMs) override
    {
        if (m_fd < 0) {
            m_lastError = ENOTCONN;
            return -1;
        }
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        const std::size_t piece = length < kMostSentAtOnce ? length : kMostSentAtOnce;
        // As much as the socket takes now; a wait only when it takes nothing.
        for (;;) {
            const ssize_t sent = ::send(m_fd, data, piece, MSG_NOSIGNAL);
            if (sent > 0)
                return static_cast<long>(sent);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                const int ready = WaitFor(m_fd, POLLOUT, left > 0 ? static_cast<int>(left) : 0);
                if (ready > 0 && !m_aborted)
                    continue;
                m_lastError = m_aborted ? ECANCELED : ready == 0 ? ETIMEDOUT : errno;
                return -1;
            }
            m_lastError = m_aborted ? ECANCELED : sent < 0 ? errno : EPIPE;
            return -1;
        }
    }

    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        if (m_fd < 0) {
            m_lastError = ENOTCONN;
            return -1;
        }
        // The socket does not block: take what is already there, and wait only when
        // nothing is (a bulk transfer then costs one call per receive, not two).
        for (;;) {
            const ssize_t received = ::recv(m_fd, buffer, room, 0);
            if (m_aborted) {
                // The end that Abort made is no close by the server.
                m_lastError = ECANCELED;
                return -1;
            }
            if (received >= 0)
                return static_cast<long>(received);
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                m_lastError = errno;
                return -1;
            }
            const int ready = WaitFor(m_fd, POLLIN, timeoutMs);
            if (ready <= 0) {
                m_lastError = ready == 0 ? ETIMEDOUT : errno;
                return -1;
            }
        }
    }

    void Close() override
    {
        const std::lock_guard<std::mutex> lock(m_fdMutex);
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    void Abort() override
    {
        // A shut-down socket wakes every poll on it, also one waiting for a connection to
        // be made; the lock keeps the descriptor from being closed and reused meanwhile.
        const std::lock_guard<std::mutex> lock(m_fdMutex);
        m_aborted = true;
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
    }

    bool IsOpen() const override { return m_fd >= 0; }
    int LastError() const override { return m_lastError; }
    FailureCause LastFailureCause() const override { return FailureCauseOf(m_lastError); }
    std::string PeerAddress() const override { return m_fd >= 0 ? m_peer : std::string(); }

private:
    // One address: true with m_fd connected, false with m_lastError set and no socket.
    bool ConnectTo(const addrinfo& address, int timeoutMs)
    {
        {
            const std::lock_guard<std::mutex> lock(m_fdMutex);
            m_fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (m_fd < 0) {
                m_lastError = errno;
                return false;
            }
            if (m_aborted)
                ::shutdown(m_fd, SHUT_RDWR);
        }
        // Non-blocking connect, so the wait for it can be bounded.
        const int flags = ::fcntl(m_fd, F_GETFL, 0);
        ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
        int result = ::connect(m_fd, address.ai_addr, address.ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            const int ready = WaitFor(m_fd, POLLOUT, timeoutMs);
            if (ready <= 0 || m_aborted) {
                m_lastError = m_aborted ? ECANCELED : ready == 0 ? ETIMEDOUT : errno;
                Close();
                return false;
            }
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size);
            result = error == 0 ? 0 : -1;
            errno = error;
        }
        if (result != 0) {
            m_lastError = errno;
            Close();
            return false;
        }
        char text[NI_MAXHOST] = "";
        ::getnameinfo(address.ai_addr, address.ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
        m_peer = text;
        return true;
    }

    // Changed by the owner's thread only, under the lock, which Abort takes too.
    int m_fd = -1;
    std::mutex m_fdMutex;
    std::atomic<bool> m_aborted{false};
    int m_lastError = 0;
    std::string m_peer;  // numeric address of the connected peer
};

class TcpListener final : public LoopbackListener {
public:
    TcpListener()
    {
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            m_wake[0] = m_wake[1] = -1;
    }
    ~TcpListener() override
    {
        for (const int fd : {m_fd, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
    }

    bool Listen(int& error) override
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 8) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            error = errno;
            return false;
        }
        m_port = ntohs(address.sin_port);
        return true;
    }

    std::uint16_t Port() const override { return m_port; }

    std::unique_ptr<Connection> Accept(int timeoutMs) override
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
        while (m_fd >= 0 && !m_aborted) {
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            const int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
            if (fd >= 0) {
                char text[INET_ADDRSTRLEN] = "";
                ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
                return std::make_unique<TcpConnection>(fd, text);
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                return nullptr;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return nullptr;
            pollfd waits[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            ::poll(waits, m_wake[0] >= 0 ? 2 : 1, static_cast<int>(left));
        }
        return nullptr;
    }

    void Abort() override
    {
        m_aborted = true;
        if (m_wake[1] >= 0) {
            const char byte = 1;
            (void)!::write(m_wake[1], &byte, 1);
        }
    }

private:
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_aborted{false};
};

}  // namespace

std::unique_ptr<Connection> CreateTcpConnection() { return std::make_unique<TcpConnection>(); }

std::unique_ptr<LoopbackListener> CreateLoopbackListener() { return std::make_unique<TcpListener>(); }

}  // namespace platform
