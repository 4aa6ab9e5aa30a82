#include "mail/LineReader.h"

#include <algorithm>
#include <cstring>

std::size_t CLineReader::FindLineFeed(std::size_t from) const
{
    for (std::size_t at = from; at < m_nPending; ++at) {
        const void* found = std::memchr(m_buffer + at, '\n', m_nPending - at);
        if (found == nullptr)
            break;
        at = static_cast<std::size_t>(static_cast<const char*>(found) - m_buffer);
        if (m_end == LineEnd::Lf || (at > 0 && m_buffer[at - 1] == '\r'))
            return at;
    }
    return m_nPending;
}

CLineReader::Result CLineReader::ReadLine(platform::Connection& connection, std::string& line, const Deadline& deadline)
{
    line.clear();
    bool overlong = false;     // the line outgrew the buffer; line holds its first bytes
    std::size_t searched = 0;  // bytes of the buffer known to hold no line end
    for (;;) {
        const std::size_t lineFeed = FindLineFeed(searched);
        if (lineFeed < m_nPending) {
            if (!overlong) {
                const bool crlf = lineFeed > 0 && m_buffer[lineFeed - 1] == '\r';
                line.assign(m_buffer, crlf ? lineFeed - 1 : lineFeed);
            }
            Consume(lineFeed + 1);
            return Result::Line;
        }
        searched = m_nPending;
        if (m_nPending == m_size) {
            // Keep the line's first bytes and drop the rest of it up to its line end. A
            // final CR stays: the LF that completes it may be the next byte.
            if (!overlong)
                line.assign(m_buffer, m_size - 2);
            overlong = true;
            const bool endsWithCr = m_buffer[m_size - 1] == '\r';
            m_buffer[0] = '\r';
            m_nPending = endsWithCr ? 1 : 0;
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

CLineReader::Result CLineReader::ReadLongLine(platform::Connection& connection, std::string& line, std::size_t longest,
                                              bool& overlong, const Deadline& deadline)
{
    line.clear();
    overlong = false;
    const auto keep = [&](const char* bytes, std::size_t count) {
        const std::size_t room = longest - std::min(longest, line.size());
        line.append(bytes, std::min(room, count));
        overlong = overlong || count > room;
    };
    std::size_t searched = 0;
    for (;;) {
        const std::size_t lineFeed = FindLineFeed(searched);
        if (lineFeed < m_nPending) {
            const bool crlf = lineFeed > 0 && m_buffer[lineFeed - 1] == '\r';
            keep(m_buffer, crlf ? lineFeed - 1 : lineFeed);
            Consume(lineFeed + 1);
            return Result::Line;
        }
        searched = m_nPending;
        if (m_nPending == m_size) {
            // The buffer is full of this line: all but a final CR (whose LF may come
            // next) goes into the line, and the buffer takes the rest.
            const bool endsWithCr = m_buffer[m_size - 1] == '\r';
            keep(m_buffer, endsWithCr ? m_size - 1 : m_size);
            m_buffer[0] = '\r';
            m_nPending = endsWithCr ? 1 : 0;
            searched = 0;
        }
        const long got = connection.Receive(m_buffer + m_nPending, m_size - m_nPending, deadline.Left());
        if (got <= 0) {
            if (got == 0)
                keep(m_buffer, m_nPending);
            m_nPending = 0;
            return got == 0 ? Result::Closed : Result::Failed;
        }
        m_nPending += static_cast<std::size_t>(got);
    }
}

void CLineReader::Consume(std::size_t count)
{
    count = std::min(count, m_nPending);
    std::memmove(m_buffer, m_buffer + count, m_nPending - count);
    m_nPending -= count;
}

void CLineReader::Keep(const char* data, std::size_t count)
{
    const std::size_t kept = std::min(count, m_size - m_nPending);
    std::memmove(m_buffer + kept, m_buffer, m_nPending);
    std::memmove(m_buffer, data, kept);
    m_nPending += kept;
}
