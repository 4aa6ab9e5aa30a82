#include "mail/LineReader.h"

#include <cstring>

CLineReader::Result CLineReader::ReadLine(platform::Connection& connection, std::string& line, const Deadline& deadline)
{
    line.clear();
    bool overlong = false;     // the line outgrew the buffer; line holds its first bytes
    std::size_t searched = 0;  // bytes of the buffer known to hold no line end
    for (;;) {
        const void* found = std::memchr(m_buffer + searched, '\n', m_nPending - searched);
        if (found != nullptr) {
            const std::size_t lineFeed = static_cast<std::size_t>(static_cast<const char*>(found) - m_buffer);
            if (!overlong) {
                const bool crlf = lineFeed > 0 && m_buffer[lineFeed - 1] == '\r';
                line.assign(m_buffer, crlf ? lineFeed - 1 : lineFeed);
            }
            Consume(lineFeed + 1);
            return Result::Line;
        }
        searched = m_nPending;
        if (m_nPending == m_size) {
            // Keep the line's first bytes and drop the rest of it up to its line end.
            if (!overlong)
                line.assign(m_buffer, m_size - 2);
            overlong = true;
            m_nPending = 0;
            searched = 0;
        }
        const long got = connection.Receive(m_buffer + m_nPending, m_size - m_nPending, deadline.Left());
        if (got <= 0) {
            if (got == 0 && !overlong)
                line.assign(m_buffer, m_nPending);
            m_nPending = 0;
            return got == 0 ? Result::Closed : Result::Failed;
        }
        m_nPending += static_cast<std::size_t>(got);
    }
}

void CLineReader::Consume(std::size_t count)
{
    std::memmove(m_buffer, m_buffer + count, m_nPending - count);
    m_nPending -= count;
}
