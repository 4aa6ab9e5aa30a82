/*
 * Listens on a loopback port from construction on and plays a list of steps to the client that
 * connects. The methods that build the script append functions to m_steps; Start runs them in
 * order on one thread, until one returns false. Received bytes pile up in m_received and
 * m_consumed marks how far the steps have read, so bytes that come early wait for a later step.
 * The steps must all be added before Start, since m_steps has no lock. m_mutex guards the bytes,
 * the mark and the two flags shared with the test's thread.
 */
#include "servers/ScriptedServer.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using SocketLength = int;
// Sockets are kept as intptr_t on both platforms, with -1 for none; INVALID_SOCKET becomes -1 in
// that cast.
static void CloseSocket(std::intptr_t s) { ::closesocket(static_cast<SOCKET>(s)); }
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using SocketLength = socklen_t;
static void CloseSocket(std::intptr_t s) { ::close(static_cast<int>(s)); }
#endif

namespace {

// A client that has gone must end a send, not the test program.
#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
// Windows has no such flag and needs none: a send to a closed connection there returns an error
// and raises no signal.
constexpr int kSendFlags = 0;
#endif

// The limit for one wait, not for a whole step: each receive starts it anew.
constexpr int kReadTimeoutMs = 10000;

// Waits until s is readable; false after timeoutMs.
bool WaitReadable(std::intptr_t s, int timeoutMs)
{
#ifdef _WIN32
    fd_set set;
    FD_ZERO(&set);
    FD_SET(static_cast<SOCKET>(s), &set);
    // Split into seconds and microseconds: 1500 ms gives 1 and 500000.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return ::select(0, &set, nullptr, nullptr, &limit) > 0;
#else
    // poll also returns above 0 when the peer hung up or the socket failed; the recv that follows
    // then tells which.
    pollfd entry{static_cast<int>(s), POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
#endif
}

}  // namespace

ScriptedServer::ScriptedServer(Loopback loopback)
{
#ifdef _WIN32
    // Winsock must be started before the first socket call; the destructor's WSACleanup pairs with
    // this.
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
#endif
    // In both branches the port is left 0, so the system picks a free one and getsockname reads it
    // back. As the socket already listens, a client may connect before Start; it waits in the
    // queue.
    if (loopback == Loopback::IPv6) {
        const auto s = ::socket(AF_INET6, SOCK_STREAM, 0);
        m_listen = static_cast<std::intptr_t>(s);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(s, 4);
        SocketLength size = sizeof address;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin6_port);
        return;
    }
    const auto s = ::socket(AF_INET, SOCK_STREAM, 0);
    m_listen = static_cast<std::intptr_t>(s);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(s, 4);
    SocketLength size = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
}

ScriptedServer::~ScriptedServer()
{
    {
        // The lock must be released before Join, because the thread takes the same mutex to see
        // m_stopped.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    Join();
    // Closed only after the thread has ended, since it may still be waiting on this socket.
    if (m_listen != -1)
        CloseSocket(m_listen);
#ifdef _WIN32
    ::WSACleanup();
#endif
}

ScriptedServer& ScriptedServer::Send(const std::string& bytes)
{
    m_steps.push_back([this, bytes] {
        SendNow(bytes);
        return true;
    });
    return *this;
}

ScriptedServer& ScriptedServer::SendEachByte(const std::string& bytes)
{
    m_steps.push_back([this, bytes] {
        for (char byte : bytes) {
            SendNow(std::string(1, byte));
            // The gap makes it likely, though not certain, that the client receives the bytes one
            // at a time.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    });
    return *this;
}

ScriptedServer& ScriptedServer::ReadLine() { return ReadUntil("\r\n"); }

ScriptedServer& ScriptedServer::ReadUntil(const std::string& marker)
{
    m_steps.push_back([this, marker] { return ReadUntilNow(marker); });
    return *this;
}

ScriptedServer& ScriptedServer::Pause(int milliseconds)
{
    m_steps.push_back([milliseconds] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return true;
    });
    return *this;
}

ScriptedServer& ScriptedServer::Stall()
{
    // Unlike the read steps this has no time limit. Received and Finished only join the thread and
    // do not set m_stopped, so the client must close before a test calls them on a stalled script.
    m_steps.push_back([this] {
        char chunk[4096];
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopped)
                    return true;
            }
            if (!WaitReadable(m_client, 50))
                continue;
            const int got = static_cast<int>(::recv(m_client, chunk, sizeof chunk, 0));
            if (got <= 0)
                return true;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.append(chunk, static_cast<size_t>(got));
        }
    });
    return *this;
}

ScriptedServer& ScriptedServer::Close()
{
    m_steps.push_back([this] {
        if (m_client != -1) {
            CloseSocket(m_client);
            // With -1 here a later SendNow does nothing and Run does not close the socket a second
            // time.
            m_client = -1;
        }
        return true;
    });
    return *this;
}

ScriptedServer& ScriptedServer::Accept()
{
    m_steps.push_back([this] {
        if (m_client != -1) {
            CloseSocket(m_client);
            m_client = -1;
        }
        // No new connection within kReadTimeoutMs ends the script as incomplete.
        if (!WaitReadableOrStopped(m_listen))
            return false;
        m_client = static_cast<std::intptr_t>(::accept(m_listen, nullptr, nullptr));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_consumed = m_received.size();  // what the last client left is no command of this one
        return true;
    });
    return *this;
}

ScriptedServer& ScriptedServer::Do(std::function<void(ScriptedServer&)> step)
{
    // The step cannot end the script, whatever happens in it; Step is the form whose result
    // decides.
    m_steps.push_back([this, step] {
        step(*this);
        return true;
    });
    return *this;
}

ScriptedServer& ScriptedServer::Step(std::function<bool(ScriptedServer&)> step)
{
    m_steps.push_back([this, step] { return step(*this); });
    return *this;
}

void ScriptedServer::Start()
{
    // To be called once: assigning to a std::thread that is still joinable terminates the program.
    m_thread = std::thread([this] { Run(); });
}

void ScriptedServer::SendNow(const std::string& bytes)
{
    if (m_client == -1)
        return;
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from done. A failure is not
        // reported; a later read step finds the client gone.
        const int sent = static_cast<int>(::send(m_client, bytes.data() + done, static_cast<int>(bytes.size() - done), kSendFlags));
        if (sent <= 0)
            return;
        done += static_cast<size_t>(sent);
    }
}

bool ScriptedServer::ReadUntilNow(const std::string& marker)
{
    for (;;) {
        {
            // Only bytes after the previous step can end this one: two ReadLine steps read
            // two lines. Bytes past the marker stay for the next step.
            std::lock_guard<std::mutex> lock(m_mutex);
            // Steps back by one byte less than the marker, so that a match must end on a new byte.
            // With m_consumed at 10 and a 2-byte marker the search starts at 9; at 0 it starts at
            // 0.
            const std::size_t from = m_consumed + 1 >= marker.size() ? m_consumed + 1 - marker.size() : 0;
            const std::size_t found = m_received.find(marker, from);
            if (found != std::string::npos) {
                m_consumed = found + marker.size();
                return true;
            }
            if (m_stopped)
                return false;
        }
        if (!ReceiveSome())
            return false;
    }
}

bool ScriptedServer::ReceiveSome()
{
    // Read whatever has come, not byte by byte: under Wine each call is a round trip
    // to the wineserver, and a large message would outlast the client's time-out.
    if (!WaitReadableOrStopped(m_client))
        return false;
    char chunk[4096];
    // 0 means the client closed and a negative value an error; both end the step that is reading.
    // The lock is taken only afterwards, so it is not held during the call.
    const int got = static_cast<int>(::recv(m_client, chunk, sizeof chunk, 0));
    if (got <= 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.append(chunk, static_cast<std::size_t>(got));
    return true;
}

bool ScriptedServer::ReadLineNow(std::string& line)
{
    std::size_t searched = 0;  // bytes after m_consumed known to hold no line end
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Goes back one byte in case a CR came last and its LF only now: with m_consumed at 10
            // and 5 bytes searched, the search resumes at 14.
            const std::size_t from = m_consumed + (searched > 0 ? searched - 1 : 0);
            const std::size_t end = m_received.find("\r\n", from);
            if (end != std::string::npos) {
                line = m_received.substr(m_consumed, end - m_consumed);
                m_consumed = end + 2;
                return true;
            }
            searched = m_received.size() - m_consumed;
            if (m_stopped)
                return false;
        }
        if (!ReceiveSome())
            return false;
    }
}

bool ScriptedServer::ReadBytesNow(std::size_t count, std::string& bytes)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // m_consumed never passes the end of m_received, so the subtraction cannot wrap. A
            // count of 0 succeeds at once with no bytes.
            if (m_received.size() - m_consumed >= count) {
                bytes = m_received.substr(m_consumed, count);
                m_consumed += count;
                return true;
            }
            if (m_stopped)
                return false;
        }
        if (!ReceiveSome())
            return false;
    }
}

void ScriptedServer::Run()
{
    // When nobody connects in time, no step runs and m_finished is not set.
    if (!WaitReadableOrStopped(m_listen))
        return;
    m_client = static_cast<std::intptr_t>(::accept(m_listen, nullptr, nullptr));
    bool complete = true;
    for (auto& step : m_steps) {
        if (!step()) {
            complete = false;
            break;
        }
    }
    // The client sees the connection close when the script ends, whether it ran through or broke
    // off.
    if (m_client != -1) {
        CloseSocket(m_client);
        m_client = -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = complete;
}

bool ScriptedServer::WaitReadableOrStopped(std::intptr_t s)
{
    // 200 slices of 50 ms make up the limit; between them m_stopped is checked, so the destructor
    // does not have to wait out the full 10 seconds.
    for (int waited = 0; waited < kReadTimeoutMs; waited += 50) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopped)
                return false;
        }
        if (WaitReadable(s, 50))
            return true;
    }
    return false;
}

void ScriptedServer::Join()
{
    // False when Start was not called or the thread was joined before, so Received and Finished
    // can be called repeatedly. They must not be called from a step, as a thread cannot join
    // itself.
    if (m_thread.joinable())
        m_thread.join();
}

std::string ScriptedServer::Received()
{
    Join();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Holds the bytes of all connections in turn, including those no step consumed.
    return m_received;
}

bool ScriptedServer::Finished()
{
    Join();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}
