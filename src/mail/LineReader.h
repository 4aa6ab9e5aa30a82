#pragma once
// Reads a server's reply lines from a connection into a fixed buffer. A line is read up
// to its line end however the network splits it; bytes that arrive after a line end stay
// in the buffer for the next line. The server's bytes are untrusted: a line longer than
// the buffer is cut, never overflows, and the rest of it is skipped.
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

    // buffer (size bytes, at least 3) belongs to the caller and outlives the reader.
    CLineReader(char* buffer, std::size_t size) : m_buffer(buffer), m_size(size) {}

    // The next line, without its line end (LF, or CR LF), in line. A line longer than the
    // buffer gives its first size - 2 bytes.
    Result ReadLine(platform::Connection& connection, std::string& line, const Deadline& deadline);

    // Forgets bytes kept from an earlier connection.
    void Reset() { m_nPending = 0; }

private:
    void Consume(std::size_t count);

    char* m_buffer;
    std::size_t m_size;
    std::size_t m_nPending = 0;  // bytes at the start of the buffer not yet read as a line
};
