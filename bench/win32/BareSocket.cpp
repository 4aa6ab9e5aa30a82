/*
 * Gives the bare clients blocking TCP sockets over Winsock. Both ways to connect call Start first,
 * because socket calls fail before WSAStartup, and end in Connected, which owns the socket and
 * either returns it or closes it.
 */
#include "BareSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

namespace bare {

namespace {

// Winsock for the whole run of a bare client.
struct Winsock {
    Winsock()
    {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Winsock() { ::WSACleanup(); }
};

// The local static starts Winsock on the first call only and ends it at process exit.
void Start()
{
    static Winsock winsock;
}

Socket Connected(SOCKET s, const sockaddr* to, int size)
{
    if (s == INVALID_SOCKET || ::connect(s, to, size) != 0) {
        if (s != INVALID_SOCKET)
            ::closesocket(s);
        return kNoSocket;
    }
    // Small commands go out at once instead of waiting for the acknowledgement of earlier data.
    const BOOL noDelay = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    return static_cast<Socket>(s);
}

}  // namespace

Socket Connect(const char* address, unsigned short port)
{
    Start();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, address, &to.sin_addr) != 1)
        return kNoSocket;
    return Connected(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), reinterpret_cast<sockaddr*>(&to), sizeof to);
}

Socket ConnectToHost(const char* host, unsigned short port)
{
    Start();
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0)
        return kNoSocket;
    // Tries the first address only, and before the list that ai_addr points into is freed.
    const Socket s = Connected(::socket(found->ai_family, SOCK_STREAM, IPPROTO_TCP), found->ai_addr,
                               static_cast<int>(found->ai_addrlen));
    ::freeaddrinfo(found);
    return s;
}

bool SendAll(Socket s, const char* data, std::size_t length)
{
    while (length > 0) {
        // send takes an int length, so a longer text goes in pieces of at most 0x10000000 bytes
        // (256 MiB).
        const int piece = length > 0x10000000 ? 0x10000000 : static_cast<int>(length);
        const int sent = ::send(static_cast<SOCKET>(s), data, piece, 0);
        if (sent <= 0)
            return false;
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

long Receive(Socket s, char* buffer, std::size_t room)
{
    // The same cap for recv's int; the caller then gets fewer bytes than it had room for, which
    // Receive allows.
    const int piece = room > 0x10000000 ? 0x10000000 : static_cast<int>(room);
    return ::recv(static_cast<SOCKET>(s), buffer, piece, 0);
}

void Close(Socket s)
{
    if (s != kNoSocket)
        ::closesocket(static_cast<SOCKET>(s));
}

}  // namespace bare
