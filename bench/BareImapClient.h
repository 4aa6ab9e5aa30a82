#pragma once
// The least an IMAP client can do over a blocking socket: the yardstick that an IMAP
// session's figures are compared with. No time-outs, no checks beyond the tagged "OK",
// no reading of untagged responses beyond skipping their literals. Its arguments go as
// they stand (atoms). It asks each receive for as much as a session's largest receive.
#include <cstddef>
#include <string>
#include <vector>

#include "BareSocket.h"

class BareImapClient {
public:
    BareImapClient();
    ~BareImapClient();
    bool Connect(const char* address, unsigned short port);  // and read the greeting
    // One command (its tag added) and every response up to its tagged one, which must be OK.
    bool Command(const std::string& command);
    bool Login(const std::string& user, const std::string& pass) { return Command("LOGIN " + user + " " + pass); }
    bool Examine(const std::string& folder) { return Command("EXAMINE " + folder); }
    // UID FETCH uids (BODY.PEEK[]): every byte read and thrown away up to the tagged OK.
    // Returns the bytes read, 0 on failure.
    std::size_t FetchAndDiscard(const std::string& uids);
    void Close();

private:
    // Reads responses up to the one tagged with the last command's tag; counts the bytes.
    bool ReadUntilTagged(std::size_t* bytes);
    bool Fill();

    bare::Socket m_socket = bare::kNoSocket;
    std::vector<char> m_buffer;
    std::size_t m_start = 0;   // the first byte not yet read
    std::size_t m_filled = 0;  // the end of what was received
    unsigned m_tag = 0;
};
