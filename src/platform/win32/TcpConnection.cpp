// Plain TCP connection over Winsock 2.2. Error numbers are WSAGetLastError() values.
#include "platform/Connection.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <string>

namespace platform {

int TimedOutErrorNumber() { return WSAETIMEDOUT; }

namespace {

// Waits until s is writable (for send and connect) or readable, or the time-out passes.
// Returns 1 when ready, 0 on time-out, -1 on failure (WSAGetLastError set). A failed
// non-blocking connect shows in the exception set, so that set is watched with writing.
int WaitFor(SOCKET s, bool forWriting, int timeoutMs)
{
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    const int ms = timeoutMs > 0 ? timeoutMs : 0;
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    const int result = forWriting ? ::select(0, nullptr, &ready, &failed, &limit)
                                  : ::select(0, &ready, nullptr, nullptr, &limit);
    if (result == SOCKET_ERROR)
        return -1;
    return result > 0 ? 1 : 0;
}

class TcpConnection final : public Connection {
public:
    // Each connection holds its own reference to Winsock, so it works whether or not
    // the program has started the socket layer yet; the counts are balanced.
    TcpConnection()
    {
        WSADATA data;
        m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }

    ~TcpConnection() override
    {
        Close();
        if (m_started)
            ::WSACleanup();
    }

    ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        Close();
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(port);
        const int resolved = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        if (resolved != 0 || found == nullptr) {
            // getaddrinfo returns the WSA number (WSAHOST_NOT_FOUND 11001, ...) itself.
            m_lastError = resolved != 0 ? resolved : WSAHOST_NOT_FOUND;
            return ConnectResult::NotResolved;
        }
        // Each address in the resolver's order, all within the one time-out.
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
        m_lastError = WSAETIMEDOUT;
        for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 && address != found) {
                m_lastError = WSAETIMEDOUT;
                break;
            }
            if (ConnectTo(*address, static_cast<int>(left > 0 ? left : 0)))
                break;
        }
        ::freeaddrinfo(found);
        if (m_socket == INVALID_SOCKET)
            return ConnectResult::NotConnected;
        // Commands are small writes after large ones: do not let Nagle hold them back.
        const BOOL noDelay = TRUE;
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
        return ConnectResult::Connected;
    }

    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        if (m_socket == INVALID_SOCKET) {
            m_lastError = WSAENOTCONN;
            return false;
        }
        while (length > 0) {
            const int piece = length > 0x10000000 ? 0x10000000 : static_cast<int>(length);
            const int sent = ::send(m_socket, data, piece, 0);
            if (sent > 0) {
                data += sent;
                length -= static_cast<std::size_t>(sent);
                continue;
            }
            const int error = sent == SOCKET_ERROR ? ::WSAGetLastError() : WSAECONNRESET;
            if (error == WSAEWOULDBLOCK) {
                const int ready = WaitFor(m_socket, true, timeoutMs);
                if (ready > 0)
                    continue;
                m_lastError = ready == 0 ? WSAETIMEDOUT : ::WSAGetLastError();
                return false;
            }
            m_lastError = error;
            return false;
        }
        return true;
    }

    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        if (m_socket == INVALID_SOCKET) {
            m_lastError = WSAENOTCONN;
            return -1;
        }
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        const int piece = room > 0x10000000 ? 0x10000000 : static_cast<int>(room);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            const int ready = WaitFor(m_socket, false, left > 0 ? static_cast<int>(left) : 0);
            if (ready <= 0) {
                m_lastError = ready == 0 ? WSAETIMEDOUT : ::WSAGetLastError();
                return -1;
            }
            const int received = ::recv(m_socket, buffer, piece, 0);
            if (received != SOCKET_ERROR)
                return received;
            const int error = ::WSAGetLastError();
            if (error != WSAEWOULDBLOCK) {
                m_lastError = error;
                return -1;
            }
        }
    }

    void Close() override
    {
        if (m_socket != INVALID_SOCKET) {
            ::closesocket(m_socket);
            m_socket = INVALID_SOCKET;
        }
    }

    bool IsOpen() const override { return m_socket != INVALID_SOCKET; }
    int LastError() const override { return m_lastError; }
    std::string PeerAddress() const override { return m_socket != INVALID_SOCKET ? m_peer : std::string(); }

private:
    // One address: true with m_socket connected, false with m_lastError set and no socket.
    bool ConnectTo(const addrinfo& address, int timeoutMs)
    {
        m_socket = ::socket(address.ai_family, SOCK_STREAM, IPPROTO_TCP);
        if (m_socket == INVALID_SOCKET) {
            m_lastError = ::WSAGetLastError();
            return false;
        }
        // Non-blocking connect, so the wait for it can be bounded. The socket stays
        // non-blocking: every later send and receive waits in select with its own limit.
        u_long nonBlocking = 1;
        ::ioctlsocket(m_socket, FIONBIO, &nonBlocking);
        if (::connect(m_socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == SOCKET_ERROR) {
            const int error = ::WSAGetLastError();
            if (error != WSAEWOULDBLOCK)
                return FailConnect(error);
            const int ready = WaitFor(m_socket, true, timeoutMs);
            if (ready <= 0)
                return FailConnect(ready == 0 ? WSAETIMEDOUT : ::WSAGetLastError());
            int soError = 0;
            int size = sizeof soError;
            ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &size);
            if (soError != 0)
                return FailConnect(soError);
        }
        char text[NI_MAXHOST] = "";
        ::getnameinfo(address.ai_addr, static_cast<socklen_t>(address.ai_addrlen), text, sizeof text, nullptr, 0, NI_NUMERICHOST);
        m_peer = text;
        return true;
    }

    bool FailConnect(int error)
    {
        m_lastError = error;
        Close();
        return false;
    }

    SOCKET m_socket = INVALID_SOCKET;
    int m_lastError = 0;
    bool m_started = false;
    std::string m_peer;  // numeric address of the connected peer
};

}  // namespace

std::unique_ptr<Connection> CreateTcpConnection() { return std::make_unique<TcpConnection>(); }

}  // namespace platform
