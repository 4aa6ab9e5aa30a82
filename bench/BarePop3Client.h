#pragma once
// The least a POP3 client can do over a blocking socket: the yardstick that the
// session's figures are compared with. No time-outs, no checks beyond "+OK". It asks
// each receive for as much as the session's largest receive.
#include <cstddef>
#include <string>
#include <vector>

#include "BareSocket.h"

class BarePop3Client {
public:
    BarePop3Client();
    ~BarePop3Client();
    bool Connect(const char* address, unsigned short port);  // and read the greeting
    bool Command(const std::string& command);                // one line out, one "+OK" line back
    // RETR n, every byte read and thrown away up to the end line. Returns the bytes read.
    std::size_t RetrieveAndDiscard(int n);
    void Close();

private:
    bool ReadLine();

    bare::Socket m_socket = bare::kNoSocket;
    std::vector<char> m_buffer;
    std::size_t m_filled = 0;
};
