/*
 * Forwards loopback TCP connections to one upstream port and records the client's half of each.
 * The constructor opens the listening socket and starts the accepting thread, which gives a new
 * client a slot in m_sent and a thread running Relay. The threads wait in short select calls, so
 * the destructor can end them with a flag. The mutex covers the recorded text, and the count of
 * running relays tells Sent when the sessions are over.
 */
#include "realserver/RecordingRelay.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using Socket = SOCKET;
using SocketLength = int;
constexpr Socket kNoSocket = INVALID_SOCKET;
static void CloseSocket(Socket s) { ::closesocket(s); }
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
using Socket = int;
using SocketLength = socklen_t;
constexpr Socket kNoSocket = -1;
static void CloseSocket(Socket s) { ::close(s); }
#endif

#include <chrono>
#include <initializer_list>

namespace {

constexpr int kWaitMs = 50;  // how often a waiting thread looks at the stop flag

#ifdef MSG_NOSIGNAL
// Without this flag a send to a peer that has closed raises SIGPIPE, which by default ends the
// whole test program; with it send just returns an error.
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

Socket Native(std::intptr_t s) { return static_cast<Socket>(s); }

// The sockets among these that are readable within kWaitMs.
std::vector<Socket> Readable(std::initializer_list<Socket> sockets)
{
    // select overwrites the set and may change the limit, so both are built anew at each call. A
    // timeout or an error leaves the result empty.
    fd_set set;
    FD_ZERO(&set);
    Socket highest = 0;
    for (Socket s : sockets) {
        FD_SET(s, &set);
        highest = s > highest ? s : highest;
    }
    timeval limit{0, kWaitMs * 1000};
    std::vector<Socket> ready;
    if (::select(static_cast<int>(highest) + 1, &set, nullptr, nullptr, &limit) > 0)
        for (Socket s : sockets)
            if (FD_ISSET(s, &set))
                ready.push_back(s);
    return ready;
}

bool SendAll(Socket s, const char* data, std::size_t length)
{
    // send may take only a part: of 65536 bytes with 40000 taken, the loop goes on with the
    // remaining 25536.
    while (length > 0) {
        const auto sent = ::send(s, data, static_cast<int>(length), kSendFlags);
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
#ifdef _WIN32
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free one, which getsockname reads back. On failure m_port
    // stays 0 and no thread starts.
    sockaddr_in address = Loopback(0);
    SocketLength length = sizeof address;
    if (s == kNoSocket || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 8) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (s != kNoSocket)
            CloseSocket(s);
        return;
    }
    m_listen = static_cast<std::intptr_t>(s);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

RecordingRelay::~RecordingRelay()
{
    // The acceptor is joined first, since it alone adds to m_threads; after that the list can be
    // walked without the mutex and the listening socket is no longer in use.
    m_stopping = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread& thread : m_threads)
        thread.join();
    if (m_port != 0)
        CloseSocket(Native(m_listen));
#ifdef _WIN32
    ::WSACleanup();
#endif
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
    const Socket listening = Native(m_listen);
    while (!m_stopping) {
        if (Readable({listening}).empty())
            continue;
        const Socket client = ::accept(listening, nullptr, nullptr);
        if (client == kNoSocket)
            continue;
        // The count goes up before the thread exists, so Relay's decrement can't come first. The
        // thread gets an index, since a reference into m_sent would not survive its growth.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_active;
        m_sent.emplace_back();
        m_threads.emplace_back([this, client, index = m_sent.size() - 1] { Relay(static_cast<std::intptr_t>(client), index); });
    }
}

void RecordingRelay::Relay(std::intptr_t clientSocket, std::size_t index)
{
    const Socket client = Native(clientSocket);
    const Socket upstream = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(m_upstreamPort);
    if (upstream != kNoSocket && ::connect(upstream, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        char buffer[64 * 1024];
        bool open = true;
        while (open && !m_stopping) {
            for (Socket from : Readable({client, upstream})) {
                const auto got = ::recv(from, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    open = false;  // either side's close ends the relayed connection
                    break;
                }
                if (from == client) {
                    // Kept before it is passed on, so the server can't answer bytes that are not
                    // yet recorded.
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_sent[index].append(buffer, static_cast<std::size_t>(got));
                }
                open = SendAll(from == client ? upstream : client, buffer, static_cast<std::size_t>(got));
                if (!open)
                    break;
            }
        }
    }
    if (upstream != kNoSocket)
        CloseSocket(upstream);
    CloseSocket(client);
    // Comes last, so that a count of zero tells Sent that this connection's bytes are all
    // recorded.
    --m_active;
}
