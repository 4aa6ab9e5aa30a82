// Plain TCP connection over Winsock 2.2, and the loopback listener whose connections are
// such. Error numbers are WSAGetLastError() values.
#include "platform/Connection.h"
#include "platform/Listener.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <string>

namespace platform {

int TimedOutErrorNumber() { return WSAETIMEDOUT; }

FailureCause FailureCauseOf(int error)
{
    return error == WSAETIMEDOUT ? FailureCause::TimedOut : error == WSAECANCELLED ? FailureCause::Aborted : FailureCause::Other;
}

namespace {

using Clock = std::chrono::steady_clock;

class TcpConnection final : public Connection {
public:
    // Each connection holds its own reference to Winsock, so it works whether or not
    // the program has started the socket layer yet; the counts are balanced.
    TcpConnection()
    {
        WSADATA data;
        m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        // The socket's event resets itself when a wait takes it, so that a wait needs no
        // further call (each a round trip to the OS, several under Wine) to reset it.
        m_socketEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_abortEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }

    // A socket connected already (one a listener accepted), to peer.
    TcpConnection(SOCKET socket, std::string peer) : TcpConnection()
    {
        m_socket = socket;
        m_peer = std::move(peer);
        if (::WSAEventSelect(m_socket, m_socketEvent, FD_READ | FD_WRITE | FD_CLOSE) == SOCKET_ERROR)
            Close();
    }

    ~TcpConnection() override
    {
        Close();
        ::CloseHandle(m_socketEvent);
        ::CloseHandle(m_abortEvent);
        if (m_started)
            ::WSACleanup();
    }

    ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        Close();
        if (m_aborted) {
            m_lastError = WSAECANCELLED;
            return ConnectResult::NotConnected;
        }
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
        return SendEach(data, length, timeoutMs);
    }

    long Send(const char* data, std::size_t length, int timeoutMs) override
    {
        if (m_socket == INVALID_SOCKET) {
            m_lastError = WSAENOTCONN;
            return -1;
        }
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        const int piece = length > kMostSentAtOnce ? static_cast<int>(kMostSentAtOnce) : static_cast<int>(length);
        // As much as the socket takes now; a wait only when it takes nothing.
        for (;;) {
            if (m_aborted) {
                m_lastError = WSAECANCELLED;
                return -1;
            }
            const int sent = ::send(m_socket, data, piece, 0);
            if (sent > 0)
                return sent;
            const int error = sent == SOCKET_ERROR ? ::WSAGetLastError() : WSAECONNRESET;
            if (error != WSAEWOULDBLOCK) {
                m_lastError = error;
                return -1;
            }
            if (!WaitUntil(deadline))
                return -1;
        }
    }

    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        if (m_socket == INVALID_SOCKET) {
            m_lastError = WSAENOTCONN;
            return -1;
        }
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        const int piece = room > 0x10000000 ? 0x10000000 : static_cast<int>(room);
        // What is there already is taken at once; the wait comes only when nothing is (an
        // event that an earlier wait took would not come again while the data waits).
        for (;;) {
            const int received = ::recv(m_socket, buffer, piece, 0);
            if (m_aborted) {
                m_lastError = WSAECANCELLED;
                return -1;
            }
            if (received != SOCKET_ERROR)
                return received;
            const int error = ::WSAGetLastError();
            if (error != WSAEWOULDBLOCK) {
                m_lastError = error;
                return -1;
            }
            if (!WaitUntil(deadline))
                return -1;
        }
    }

    void Close() override
    {
        if (m_socket != INVALID_SOCKET) {
            ::closesocket(m_socket);
            m_socket = INVALID_SOCKET;
        }
    }

    // Every wait watches the abort event beside the socket's, so setting it ends the wait
    // in whichever thread it is; the socket itself is left to its owner.
    void Abort() override
    {
        m_aborted = true;
        ::SetEvent(m_abortEvent);
    }

    bool IsOpen() const override { return m_socket != INVALID_SOCKET; }
    int LastError() const override { return m_lastError; }
    FailureCause LastFailureCause() const override { return FailureCauseOf(m_lastError); }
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
        // The socket's events are watched for its whole life (which makes it non-blocking):
        // a non-blocking connect, so the wait for it can be bounded, and every later send
        // and receive waits for its event, or the abort, with its own limit. The events
        // are registered once, so none that comes between a call and its wait is lost.
        if (::WSAEventSelect(m_socket, m_socketEvent, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) == SOCKET_ERROR)
            return FailConnect(::WSAGetLastError());
        if (::connect(m_socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == SOCKET_ERROR) {
            const int error = ::WSAGetLastError();
            if (error != WSAEWOULDBLOCK)
                return FailConnect(error);
            // Until the connection is made or refused; any other event is waited past.
                const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                const int ready = WaitForEvents(left > 0 ? static_cast<int>(left) : 0);
                if (ready <= 0)
                    return FailConnect(ready == 0 ? WSAETIMEDOUT : ::WSAGetLastError());
                WSANETWORKEVENTS happened{};
                if (::WSAEnumNetworkEvents(m_socket, nullptr, &happened) == SOCKET_ERROR)
                    return FailConnect(::WSAGetLastError());
                if (happened.lNetworkEvents & FD_CONNECT) {
                    if (happened.iErrorCode[FD_CONNECT_BIT] != 0)
                        return FailConnect(happened.iErrorCode[FD_CONNECT_BIT]);
                    break;
                }
            }
        }
        char text[NI_MAXHOST] = "";
        ::getnameinfo(address.ai_addr, static_cast<socklen_t>(address.ai_addrlen), text, sizeof text, nullptr, 0, NI_NUMERICHOST);
        m_peer = text;
        return true;
    }

    // Waits until the socket has an event (data, room to send, a connection made or
    // refused, a close), Abort is called, or timeoutMs passes. Returns 1 for an event, 0
    // on time-out, -1 on failure or abort (WSAGetLastError set). An event may be another
    // than the one waited for: the caller tries its call again and waits once more. A
    // send or receive that finds nothing to do re-enables its event, so each call is
    // tried before its wait.
    int WaitForEvents(int timeoutMs)
    {
        WSAEVENT events[2] = {m_socketEvent, m_abortEvent};
        const DWORD woken = ::WSAWaitForMultipleEvents(2, events, FALSE, timeoutMs > 0 ? timeoutMs : 0, FALSE);
        if (m_aborted || woken == WSA_WAIT_EVENT_0 + 1) {
            ::WSASetLastError(WSAECANCELLED);
            return -1;
        }
        if (woken == WSA_WAIT_TIMEOUT)
            return 0;
        return woken == WSA_WAIT_EVENT_0 ? 1 : -1;
    }

    // Waits for the socket's events until deadline; false, with the error set for a
    // time-out, a failure or an abort, when none came.
    bool WaitUntil(Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int ready = WaitForEvents(left > 0 ? static_cast<int>(left) : 0);
        if (ready > 0)
            return true;
        m_lastError = ready == 0 ? WSAETIMEDOUT : ::WSAGetLastError();
        return false;
    }

    bool FailConnect(int error)
    {
        m_lastError = error;
        Close();
        return false;
    }

    SOCKET m_socket = INVALID_SOCKET;
    WSAEVENT m_socketEvent = WSA_INVALID_EVENT;
    HANDLE m_abortEvent = nullptr;
    std::atomic<bool> m_aborted{false};
    int m_lastError = 0;
    bool m_started = false;
    std::string m_peer;  // numeric address of the connected peer
};

class TcpListener final : public LoopbackListener {
public:
    TcpListener()
    {
        WSADATA data;
        m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        m_acceptEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_abortEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~TcpListener() override
    {
        if (m_socket != INVALID_SOCKET)
            ::closesocket(m_socket);
        ::CloseHandle(m_acceptEvent);
        ::CloseHandle(m_abortEvent);
        if (m_started)
            ::WSACleanup();
    }

    bool Listen(int& error) override
    {
        m_socket = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
        if (m_socket == INVALID_SOCKET) {
            error = ::WSAGetLastError();
            return false;
        }
        // No other program may bind the same port beside it.
        const BOOL exclusive = TRUE;
        ::setsockopt(m_socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                     sizeof exclusive);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR ||
            ::listen(m_socket, 8) == SOCKET_ERROR ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == SOCKET_ERROR ||
            ::WSAEventSelect(m_socket, m_acceptEvent, FD_ACCEPT) == SOCKET_ERROR) {
            error = ::WSAGetLastError();
            return false;
        }
        m_port = ntohs(address.sin_port);
        return true;
    }

    std::uint16_t Port() const override { return m_port; }

    std::unique_ptr<Connection> Accept(int timeoutMs) override
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
        while (m_socket != INVALID_SOCKET && !m_aborted) {
            sockaddr_in peer{};
            int size = sizeof peer;
            const SOCKET accepted = ::accept(m_socket, reinterpret_cast<sockaddr*>(&peer), &size);
            if (accepted != INVALID_SOCKET) {
                ::SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
                char text[INET_ADDRSTRLEN] = "";
                ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
                return std::make_unique<TcpConnection>(accepted, text);
            }
            // A client that went before it was taken is none: the wait goes on.
            const int error = ::WSAGetLastError();
            if (error != WSAEWOULDBLOCK && error != WSAECONNRESET && error != WSAEINTR)
                return nullptr;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return nullptr;
            WSAEVENT events[2] = {m_acceptEvent, m_abortEvent};
            ::WSAWaitForMultipleEvents(2, events, FALSE, static_cast<DWORD>(left), FALSE);
        }
        return nullptr;
    }

    void Abort() override
    {
        m_aborted = true;
        ::SetEvent(m_abortEvent);
    }

private:
    SOCKET m_socket = INVALID_SOCKET;
    WSAEVENT m_acceptEvent = WSA_INVALID_EVENT;
    HANDLE m_abortEvent = nullptr;
    std::atomic<bool> m_aborted{false};
    std::uint16_t m_port = 0;
    bool m_started = false;
};

}  // namespace

std::unique_ptr<Connection> CreateTcpConnection() { return std::make_unique<TcpConnection>(); }

std::unique_ptr<LoopbackListener> CreateLoopbackListener() { return std::make_unique<TcpListener>(); }

}  // namespace platform
