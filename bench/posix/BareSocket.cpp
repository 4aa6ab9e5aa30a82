/*
 * Gives the bare clients blocking TCP sockets over the POSIX calls. Both ways to connect end in
 * Connected, which owns the descriptor from then on and either returns it or closes it.
 */
#include "BareSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace bare {

namespace {

Socket Connected(int fd, const sockaddr* to, socklen_t size)
{
    if (fd < 0 || ::connect(fd, to, size) != 0) {
        if (fd >= 0)
            ::close(fd);
        return kNoSocket;
    }
    // Without this a small command could wait in the kernel for the acknowledgement of earlier
    // data, and the wait would enter the timings.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

}  // namespace

Socket Connect(const char* address, unsigned short port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, address, &to.sin_addr) != 1)
        return kNoSocket;
    return Connected(::socket(AF_INET, SOCK_STREAM, 0), reinterpret_cast<sockaddr*>(&to), sizeof to);
}

Socket ConnectToHost(const char* host, unsigned short port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0)
        return kNoSocket;
    // Only the first address found is tried. Its ai_addr points into the list, so the list is
    // freed after the connect.
    const Socket s = Connected(::socket(found->ai_family, SOCK_STREAM, 0), found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    return s;
}

bool SendAll(Socket s, const char* data, std::size_t length)
{
    while (length > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer a
        // failed call instead of a SIGPIPE.
        const ssize_t sent = ::send(static_cast<int>(s), data, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

long Receive(Socket s, char* buffer, std::size_t room)
{
    return static_cast<long>(::recv(static_cast<int>(s), buffer, room, 0));
}

void Close(Socket s)
{
    if (s != kNoSocket)
        ::close(static_cast<int>(s));
}

}  // namespace bare
