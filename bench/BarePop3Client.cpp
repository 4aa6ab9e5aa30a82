/*
 * Speaks just enough POP3 to log in and fetch messages over a blocking socket. Replies are cut
 * from m_buffer, where m_filled counts the bytes received but not yet used. RetrieveAndDiscard
 * receives over the same buffer without looking at m_filled, so it must begin with no reply bytes
 * pending.
 */
#include "BarePop3Client.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kReceivePiece = 256 * 1024;

}  // namespace

BarePop3Client::BarePop3Client() : m_buffer(kReceivePiece) {}

BarePop3Client::~BarePop3Client() { Close(); }

bool BarePop3Client::Connect(const char* address, unsigned short port)
{
    m_socket = bare::Connect(address, port);
    m_filled = 0;
    return m_socket != bare::kNoSocket && ReadLine();
}

bool BarePop3Client::Command(const std::string& command)
{
    const std::string line = command + "\r\n";
    return bare::SendAll(m_socket, line.data(), line.size()) && ReadLine();
}

// Receives until the buffer holds a CR LF, then removes that line and keeps what follows for the
// next call: "+OK hi" gives used = 8. A close, a failed receive or a line that fills the whole
// buffer gives false, like a reply other than "+OK".
bool BarePop3Client::ReadLine()
{
    static const char kCrLf[] = "\r\n";
    for (;;) {
        char* begin = m_buffer.data();
        char* end = std::search(begin, begin + m_filled, kCrLf, kCrLf + 2);
        if (end != begin + m_filled) {
            const std::size_t used = static_cast<std::size_t>(end - begin) + 2;
            const bool ok = std::strncmp(begin, "+OK", 3) == 0;
            std::memmove(begin, begin + used, m_filled - used);
            m_filled -= used;
            return ok;
        }
        if (m_filled == m_buffer.size())
            return false;
        const long got = bare::Receive(m_socket, begin + m_filled, m_buffer.size() - m_filled);
        if (got <= 0)
            return false;
        m_filled += static_cast<std::size_t>(got);
    }
}

std::size_t BarePop3Client::RetrieveAndDiscard(int n)
{
    const std::string line = "RETR " + std::to_string(n) + "\r\n";
    if (!bare::SendAll(m_socket, line.data(), line.size()))
        return 0;
    // The server sends nothing after the end line, so it is the last five bytes read.
    char tail[5] = {};
    std::size_t total = 0;
    for (;;) {
        const long got = bare::Receive(m_socket, m_buffer.data(), m_buffer.size());
        if (got <= 0)
            return total;
        const std::size_t count = static_cast<std::size_t>(got);
        total += count;
        if (count >= 5) {
            std::memcpy(tail, m_buffer.data() + count - 5, 5);
        } else {
            // With count = 2 the last three old bytes move to the front and the two new ones
            // follow, so an end line split between receives is still found.
            std::memmove(tail, tail + count, 5 - count);
            std::memcpy(tail + 5 - count, m_buffer.data(), count);
        }
        if (total >= 5 && std::memcmp(tail, "\r\n.\r\n", 5) == 0)
            return total;
    }
}

void BarePop3Client::Close()
{
    bare::Close(m_socket);
    // Keeps the destructor from closing the same handle again after an explicit Close.
    m_socket = bare::kNoSocket;
}
