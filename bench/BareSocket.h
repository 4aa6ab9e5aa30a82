#pragma once
// The bare clients' sockets: blocking, with Nagle off, and nothing else (no time-outs).
// posix/ and win32/ each give them over their OS's sockets.
#include <cstddef>
#include <cstdint>

namespace bare {

using Socket = std::intptr_t;
constexpr Socket kNoSocket = -1;

// A connected socket to the numeric IPv4 address, or kNoSocket.
Socket Connect(const char* address, unsigned short port);
// A connected socket to host (a name), or kNoSocket.
Socket ConnectToHost(const char* host, unsigned short port);
bool SendAll(Socket s, const char* data, std::size_t length);
// The bytes received (at most room), 0 at the peer's close, < 0 on failure.
long Receive(Socket s, char* buffer, std::size_t room);
void Close(Socket s);

}  // namespace bare
