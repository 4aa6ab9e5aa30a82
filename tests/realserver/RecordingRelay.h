#pragma once
// A TCP relay on a loopback port in front of a real server that passes every byte on
// unchanged and keeps what each client sent, connection by connection: for comparing a
// session's bytes on the wire with a recorded one.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RecordingRelay {
public:
    explicit RecordingRelay(std::uint16_t upstreamPort);  // upstream on 127.0.0.1
    ~RecordingRelay();
    RecordingRelay(const RecordingRelay&) = delete;
    RecordingRelay& operator=(const RecordingRelay&) = delete;

    std::uint16_t Port() const { return m_port; }  // 0 when it could not listen

    // What the clients sent, one entry per connection in the order they were accepted;
    // waits (a few seconds at most) until every connection has ended.
    std::vector<std::string> Sent();

private:
    void AcceptLoop();
    void Relay(std::intptr_t client, std::size_t index);

    std::uint16_t m_upstreamPort;
    std::uint16_t m_port = 0;
    std::intptr_t m_listen = -1;  // a socket of the platform's kind
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_active{0};
    std::mutex m_mutex;  // guards m_sent and m_threads
    std::vector<std::string> m_sent;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
