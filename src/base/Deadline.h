#pragma once
// A point in time fixed when a wait begins, so that a whole exchange (a reply of many
// lines, a line that trickles in byte by byte, a TLS handshake) is bounded, not each
// receive alone.
#include <chrono>
#include <climits>
#include <cstddef>

class Deadline {
public:
    explicit Deadline(int milliseconds)
        : m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0))
    {
    }

    // The milliseconds left, 0 once the point has passed.
    int Left() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

private:
    std::chrono::steady_clock::time_point m_end;
};

// The end of a transfer of any length: a time-out from its start, pushed back by one
// second for each bytesPerSecond bytes moved so far. A transfer that keeps at least that
// rate never meets it; one that trickles (a byte now and then, each wait shorter than the
// time-out) ends within the time-out plus its bytes at that rate.
class TransferDeadline {
public:
    TransferDeadline(int timeoutMs, int bytesPerSecond)
        : m_start(std::chrono::steady_clock::now()),
          m_timeoutMs(timeoutMs > 0 ? timeoutMs : 0),
          m_bytesPerSecond(bytesPerSecond > 0 ? bytesPerSecond : 1)
    {
    }

    void Moved(std::size_t bytes) { m_moved += bytes; }
    std::size_t MovedBytes() const { return m_moved; }

    // The milliseconds left, 0 once the end has passed.
    int Left() const
    {
        const long long allowed = m_timeoutMs + static_cast<long long>(m_moved / m_bytesPerSecond) * 1000 +
                                  static_cast<long long>(m_moved % m_bytesPerSecond) * 1000 / m_bytesPerSecond;
        const long long left = allowed - ElapsedMs();
        return left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
    }

    long long ElapsedMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
    long long m_timeoutMs;
    std::size_t m_bytesPerSecond;
    std::size_t m_moved = 0;
};
