/*
 * Relays TCP connections and spoils them by plan. An acceptor thread takes clients from a loopback
 * socket, asks the plan for each one's fault and hands both to a detached thread, which connects
 * upstream and copies bytes both ways until the ends close, the fault cuts it or the proxy stops.
 * The threads share the counters, and m_active and m_struck under m_mutex. The stop signal is one
 * byte in the m_wake pipe that no thread reads, so every poll on it sees it. The destructor must
 * join the acceptor before it waits for m_active to reach 0, and close the descriptors last.
 */
#include "servers/FaultProxy.h"

#ifndef _WIN32

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace {

#ifdef MSG_NOSIGNAL
// A send to a peer that has closed then fails with EPIPE instead of raising SIGPIPE, which would
// end the test program.
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

// Turns off Nagle's algorithm, which could hold small writes back and join them, undoing the
// single bytes of a split.
void NoDelay(int fd)
{
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Tries only the first IPv4 address found and returns -1 on failure; otherwise the caller owns the
// descriptor.
int ConnectTo(const std::string& host, std::uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    // Close-on-exec keeps a program started by a test from inheriting the socket and holding the
    // connection open after it is closed here.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd);
        ::freeaddrinfo(found);
        return -1;
    }
    ::freeaddrinfo(found);
    if (fd >= 0)
        NoDelay(fd);
    return fd;
}

// One send may take only part of the bytes, so the loop goes on from where the last one stopped.
// After false, some of the bytes may still have gone out.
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

const char* FaultKindName(FaultKind kind)
{
    switch (kind) {
    case FaultKind::None: return "none";
    case FaultKind::Cut: return "cut";
    case FaultKind::Stall: return "stall";
    case FaultKind::Delay: return "delay";
    case FaultKind::Split: return "split";
    case FaultKind::Flip: return "flip";
    }
    return "?";
}

FaultProxy::Plan FaultProxy::NoFaults()
{
    return [](std::uint64_t) { return Fault{}; };
}

// The returned function holds copies of seed and mix. The draws in it must keep their number and
// order, or the same seed gives other faults.
FaultProxy::Plan FaultProxy::RandomPlan(std::uint64_t seed, const Mix& mix)
{
    return [seed, mix](std::uint64_t connection) {
        // One generator per connection, so a connection's fault follows from the seed and
        // its number alone, whatever the other connections did.
        std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ull + connection);
        auto below = [&random](std::uint64_t limit) { return limit == 0 ? 0 : random() % limit; };
        const int weights[] = {mix.noneWeight, mix.cutWeight, mix.stallWeight, mix.delayWeight, mix.splitWeight,
                               mix.flipWeight};
        int total = 0;
        for (int w : weights)
            total += w;
        int pick = static_cast<int>(below(static_cast<std::uint64_t>(std::max(total, 1))));
        int kind = 0;
        // The weights stand in the order of FaultKind. With the defaults (total 100) a pick of 60
        // leaves 20 after None, 5 after Cut and 2 after Stall; 2 is below Delay's 12, so the kind
        // is Delay.
        while (kind < kFaultKinds - 1 && pick >= weights[kind])
            pick -= weights[kind++];
        Fault fault;
        fault.kind = static_cast<FaultKind>(kind);
        fault.direction = below(3) == 0 ? Direction::ToServer : Direction::ToClient;
        const bool toClient = fault.direction == Direction::ToClient;
        // About one connection in four draws from the far limit, which can still give a near
        // offset.
        const bool far = below(4) == 0;
        fault.offset = below(toClient ? (far ? mix.farToClient : mix.nearToClient)
                                      : (far ? mix.farToServer : mix.nearToServer));
        fault.delayMs = 1 + static_cast<int>(below(static_cast<std::uint64_t>(std::max(mix.maxDelayMs, 1))));
        fault.length = 1 + below(mix.maxSplit);
        // Exactly one bit is set, 1 to 128, so the byte is sure to change.
        fault.mask = static_cast<std::uint8_t>(1u << below(8));
        if (fault.kind == FaultKind::Flip) {
            fault.direction = Direction::ToClient;
            fault.offset = below(mix.flipWindow);
        }
        return fault;
    };
}

FaultProxy::FaultProxy(std::string upstreamHost, std::uint16_t upstreamPort, Plan plan)
    : m_upstreamHost(std::move(upstreamHost)), m_upstreamPort(upstreamPort), m_plan(std::move(plan))
{
    // A failure here or below leaves m_port at 0 and no thread started; the destructor's checks
    // allow for that.
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in address is 0, so the system picks a free one and getsockname reads it back.
    socklen_t size = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_listen, 64) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

FaultProxy::~FaultProxy()
{
    m_stopping = true;
    if (m_wake[1] >= 0) {
        const char stop = 's';
        (void)!::write(m_wake[1], &stop, 1);
    }
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        // The detached threads use this object and m_wake[0], so nothing may be closed until the
        // last has counted itself out. A thread in a delay sleeps it out first.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this] { return m_active == 0; });
    }
    for (int fd : {m_listen, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

std::vector<FaultKind> FaultProxy::TakeStruck()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<FaultKind> struck;
    struck.swap(m_struck);
    return struck;
}

// A client still in the listen queue is not in m_active yet, so it does not hold this up.
bool FaultProxy::WaitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_active == 0; });
}

// Serve calls this once for each connection, with None when no fault struck, so the counters add
// up to the connections served. They are atomic; only the list needs the lock.
void FaultProxy::Struck(FaultKind kind)
{
    ++m_injected[static_cast<int>(kind)];
    if (kind == FaultKind::None)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_struck.push_back(kind);
}

void FaultProxy::AcceptLoop()
{
    for (;;) {
        pollfd waits[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents != 0 || m_stopping)
            return;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        NoDelay(client);
        // The plan is called on this thread alone, one connection after the other, with numbers
        // from 0.
        const Fault fault = m_plan(m_connections++);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Counted before the thread starts; otherwise the destructor could see 0 while a new
            // thread is about to use the object.
            ++m_active;
        }
        std::thread([this, client, fault] {
            Serve(client, fault);
            // The notice is given under the lock, so the destructor cannot wake and destroy m_idle
            // while notify_all still runs.
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_active;
            m_idle.notify_all();
        }).detach();
    }
}

void FaultProxy::Serve(int client, Fault fault)
{
    const int server = ConnectTo(m_upstreamHost, m_upstreamPort);
    if (server < 0) {
        ::close(client);
        Struck(FaultKind::None);
        return;
    }
    // One side of the connection: where its bytes come from and go to, how many passed.
    struct Side {
        int from, to;
        Direction direction;
        std::uint64_t passed = 0;
        bool open = true;
    };
    Side sides[2] = {{client, server, Direction::ToServer}, {server, client, Direction::ToClient}};
    bool struck = false;
    bool stalled = false;
    char buffer[16384];

    while (!m_stopping && (sides[0].open || sides[1].open)) {
        // poll skips a negative descriptor, so a side that has ended no longer wakes the loop.
        pollfd waits[3] = {{sides[0].open ? client : -1, POLLIN, 0}, {sides[1].open ? server : -1, POLLIN, 0},
                           {m_wake[0], POLLIN, 0}};
        if (::poll(waits, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (waits[2].revents != 0)
            break;
        bool cut = false;
        for (int i = 0; i < 2 && !cut; ++i) {
            Side& side = sides[i];
            if (!side.open || waits[i].revents == 0)
                continue;
            const ssize_t got = ::recv(side.from, buffer, sizeof buffer, 0);
            if (got <= 0) {
                // The end of one direction is passed on as a half-close, which lets the other
                // direction finish. After a stall it is held back: the client must see silence
                // even when the server hangs up.
                side.open = false;
                if (!stalled)
                    ::shutdown(side.to, SHUT_WR);
                // A stalled connection ends when the client goes; the server's end is
                // of no interest then.
                if (stalled && i == 0)
                    cut = true;
                continue;
            }
            if (stalled)
                continue;  // read and dropped: nothing passes any more
            std::size_t length = static_cast<std::size_t>(got);
            const bool ours = fault.kind != FaultKind::None && side.direction == fault.direction;
            // With 100 bytes passed and 50 in hand, offset 149 is the last byte of this piece (at
            // is 49), while offset 150 waits for the next piece.
            const bool reaches = ours && !struck && side.passed + length > fault.offset;
            // A split can run over several pieces, so it goes on below after it has struck; after
            // a delay or a flip, later pieces pass whole here.
            if (!reaches && !(ours && fault.kind == FaultKind::Split && struck)) {
                if (!SendAll(side.to, buffer, length))
                    cut = true;
                side.passed += length;
                continue;
            }
            // This piece holds the chosen byte (or, for a split, goes on from it).
            const std::size_t at = struck ? 0 : static_cast<std::size_t>(fault.offset - side.passed);
            // Counted before the fault is carried out, so a test that sees its effect finds it in
            // the counters.
            if (!struck) {
                struck = true;
                Struck(fault.kind);
            }
            switch (fault.kind) {
            case FaultKind::Cut:
                SendAll(side.to, buffer, at);
                cut = true;
                break;
            case FaultKind::Stall:
                SendAll(side.to, buffer, at);
                stalled = true;
                break;
            case FaultKind::Delay:
                SendAll(side.to, buffer, at);
                // One thread serves both directions, so the sleep holds up the other one too.
                std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
                if (!SendAll(side.to, buffer + at, length - at))
                    cut = true;
                break;
            case FaultKind::Flip:
                buffer[at] = static_cast<char>(buffer[at] ^ fault.mask);
                if (!SendAll(side.to, buffer, length))
                    cut = true;
                break;
            case FaultKind::Split: {
                // From the chosen byte, one byte per write until the split's length is used.
                const std::uint64_t splitEnd = fault.offset + fault.length;
                SendAll(side.to, buffer, at);
                // With offset 100, length 5 and a piece of 40 bytes that begins at 90, bytes 10 to
                // 14 go singly and the last 25 in one write; k then moves by 24 and the loop adds
                // 1.
                for (std::size_t k = at; k < length && !cut; ++k) {
                    const bool single = side.passed + k < splitEnd;
                    const std::size_t piece = single ? 1 : length - k;
                    if (!SendAll(side.to, buffer + k, piece))
                        cut = true;
                    k += piece - 1;
                }
                if (side.passed + length >= splitEnd)
                    fault.kind = FaultKind::None;  // done: the rest passes whole
                break;
            }
            case FaultKind::None:
                break;
            }
            side.passed += length;
        }
        if (cut)
            break;
    }
    if (!struck)
        Struck(FaultKind::None);
    ::close(client);
    ::close(server);
}

#endif  // _WIN32
