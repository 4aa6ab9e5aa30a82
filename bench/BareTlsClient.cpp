/*
 * Cuts lines out of a decrypted stream through one buffer, where the bytes from m_start to
 * m_filled are received but not yet handed out. Fill moves them to the front to make room, so a
 * line that takes the whole buffer without a line feed fails.
 */
#include "BareTlsClient.h"

#include <cstring>

bool BareTlsClient::Fill()
{
    if (m_start > 0) {
        std::memmove(m_buffer, m_buffer + m_start, m_filled - m_start);
        m_filled -= m_start;
        m_start = 0;
    }
    if (m_filled == sizeof m_buffer)
        return false;
    const long got = m_tls.Read(m_buffer + m_filled, sizeof m_buffer - m_filled);
    if (got <= 0)
        return false;
    m_filled += static_cast<std::size_t>(got);
    return true;
}

bool BareTlsClient::ReadLine(std::string& line)
{
    for (;;) {
        const void* end = std::memchr(m_buffer + m_start, '\n', m_filled - m_start);
        if (end != nullptr) {
            const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(end) - m_buffer);
            // The stop > m_start test keeps an empty line from taking the byte before it as its
            // CR.
            line.assign(m_buffer + m_start, stop > m_start && m_buffer[stop - 1] == '\r' ? stop - 1 - m_start : stop - m_start);
            m_start = stop + 1;
            return true;
        }
        if (!Fill())
            return false;
    }
}

std::size_t BareTlsClient::DiscardUntilEndLine()
{
    std::size_t total = 0;
    std::string line;
    while (ReadLine(line)) {
        // The 2 stands for the CR LF that ReadLine took off: "Hi" and "." count 4 + 3 = 7.
        total += line.size() + 2;
        if (line == ".")
            break;
    }
    return total;
}
