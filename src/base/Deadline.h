#pragma once
// A point in time fixed when a wait begins, so that a whole exchange (a reply of many
// lines, a line that trickles in byte by byte, a TLS handshake) is bounded, not each
// receive alone.
#include <chrono>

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
