#pragma once
// Reads a server's reply lines from a connection into a fixed buffer. A line is read up
// to its line end however the network splits it; bytes that arrive after a line end stay
// in the buffer for the next line (or for a caller that reads on past the lines, as a
// POP3 text does). The server's bytes are untrusted: a line longer than the buffer is
// cut, never overflows, and the rest of it is skipped.
#include <cstddef>
#include <string>

#include "base/Deadline.h"
#include "platform/Connection.h"

class CLineReader {
public:
    enum class Result {
        Line,    // a whole line arrived
        Closed,  // the server closed the connection first; the line holds what arrived of it
        Failed,  // a receive failed or the deadline passed; see the connection's LastError()
    };

    // What ends a line: POP3 replies end at CR LF alone (a lone LF is part of the text);
    // SMTP replies at LF, with or without the CR before it.
    enum class LineEnd { CrLf, Lf };

    // buffer (size bytes, at least 3) belongs to the caller and outlives the reader.
    CLineReader(char* buffer, std::size_t size, LineEnd end) : m_buffer(buffer), m_size(size), m_end(end) {}

    // The next line, without its line end, in line. A line longer than the buffer gives
    // its first size - 2 bytes.
    Result ReadLine(platform::Connection& connection, std::string& line, const Deadline& deadline);
    // The same for a line that may outgrow the buffer: line gets all of it up to longest
    // bytes; overlong tells whether there was more (which is read past all the same).
    Result ReadLongLine(platform::Connection& connection, std::string& line, std::size_t longest, bool& overlong,
                        const Deadline& deadline);

    // The bytes that arrived after the last line read and are not taken yet.
    const char* Pending() const { return m_buffer; }
    std::size_t PendingSize() const { return m_nPending; }
    // Takes the first count pending bytes.
    void Consume(std::size_t count);
    // Puts bytes that a caller took past the end of its text back for the next line, in
    // front of those still pending: as many as the buffer holds (a caller gives back no
    // more than it took, or than it received with nothing pending).
    void Keep(const char* data, std::size_t count);

    // Forgets bytes kept from an earlier connection.
    void Reset() { m_nPending = 0; }

private:
    // The offset of the LF that ends a line in the first m_nPending bytes, at or after
    // from; m_nPending when there is none yet.
    std::size_t FindLineFeed(std::size_t from) const;

    char* m_buffer;
    std::size_t m_size;
    LineEnd m_end;
    std::size_t m_nPending = 0;  // bytes at the start of the buffer not yet read as a line
};
