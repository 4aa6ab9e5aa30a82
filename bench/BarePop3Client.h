#pragma once
// The least a POP3 client can do over a blocking POSIX socket: the yardstick that the
// session's figures are compared with. No time-outs, no checks beyond "+OK".
#include <cstddef>
#include <string>

class BarePop3Client {
public:
    ~BarePop3Client();
    bool Connect(const char* address, unsigned short port);  // and read the greeting
    bool Command(const std::string& command);                // one line out, one "+OK" line back
    // RETR n, every byte read and thrown away up to the end line. Returns the bytes read.
    std::size_t RetrieveAndDiscard(int n);
    void Close();

private:
    bool ReadLine();

    int m_fd = -1;
    char m_buffer[65536];
    std::size_t m_filled = 0;
};
