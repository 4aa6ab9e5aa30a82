#pragma once
// A TCP proxy on a loopback port that stands between a client and a real server (Dovecot,
// Postfix) and does one thing wrong on a connection, as its plan says: it cuts the
// connection at a chosen byte, stalls there (forwards nothing more, holds the connection
// until the client closes it), sleeps once before a chosen byte, passes bytes on one per
// write from a chosen byte, or flips the bits of a chosen byte. Offsets count the bytes
// of one direction of one connection from 0.
//
//   FaultProxy proxy("127.0.0.1", dovecotPort, FaultProxy::RandomPlan(seed, {}));
//   ... connect to 127.0.0.1:proxy.Port() ...
//   proxy.Injected(FaultKind::Cut)   // how many cuts took effect
//
// Each connection is served by a thread of its own; the destructor stops them all and
// waits for them.
// POSIX only.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class FaultKind { None, Cut, Stall, Delay, Split, Flip };
constexpr int kFaultKinds = 6;
const char* FaultKindName(FaultKind kind);

enum class Direction { ToServer, ToClient };

struct Fault {
    FaultKind kind = FaultKind::None;
    Direction direction = Direction::ToClient;
    std::uint64_t offset = 0;  // the byte of that direction where the fault strikes
    int delayMs = 0;           // Delay: how long
    std::uint64_t length = 0;  // Split: how many bytes go one by one
    std::uint8_t mask = 0x01;  // Flip: the bits flipped (not 0)
};

class FaultProxy {
public:
    // The fault of the connection with this number (0 for the first accepted).
    using Plan = std::function<Fault(std::uint64_t connection)>;

    // What a random plan chooses from.
    struct Mix {
        int noneWeight = 40, cutWeight = 15, stallWeight = 3, delayWeight = 12, splitWeight = 15, flipWeight = 15;
        // Most offsets fall below near, the others below far; the client sends less than
        // the server, so its direction has limits of its own.
        std::uint64_t nearToClient = 2048, farToClient = 262144;
        std::uint64_t nearToServer = 128, farToServer = 1024;
        int maxDelayMs = 300;                // a delay beyond the client's time-out makes a late reply
        std::uint64_t maxSplit = 2048;
        // Flips reach only the bytes the server sends, below this offset: bytes that
        // carry protocol (greeting, replies), never a message's text, which the client
        // passes on as it comes.
        std::uint64_t flipWindow = 64;
    };
    static Plan RandomPlan(std::uint64_t seed, const Mix& mix);
    static Plan NoFaults();

    FaultProxy(std::string upstreamHost, std::uint16_t upstreamPort, Plan plan);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // False when the proxy could not listen; Port() is then 0.
    bool Listening() const { return m_listen >= 0; }
    std::uint16_t Port() const { return m_port; }

    // Faults that took effect (the connection reached the chosen byte), by kind; None
    // counts connections served without a fault taking effect.
    std::uint64_t Injected(FaultKind kind) const { return m_injected[static_cast<int>(kind)].load(); }
    std::uint64_t Connections() const { return m_connections.load(); }
    // Connections whose fault has taken effect since the last call, and their kinds.
    std::vector<FaultKind> TakeStruck();
    // Waits until every accepted connection has ended (at most timeoutMs); true if so.
    bool WaitIdle(int timeoutMs);

private:
    void AcceptLoop();
    void Serve(int client, Fault fault);
    void Struck(FaultKind kind);

    std::string m_upstreamHost;
    std::uint16_t m_upstreamPort;
    Plan m_plan;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};  // written to stop every thread
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::uint64_t> m_injected[kFaultKinds] = {};
    std::atomic<std::uint64_t> m_connections{0};
    std::mutex m_mutex;  // guards m_active and m_struck
    std::condition_variable m_idle;  // m_active fell
    int m_active = 0;    // connection threads (detached) still running
    std::vector<FaultKind> m_struck;
    std::thread m_acceptor;
};
