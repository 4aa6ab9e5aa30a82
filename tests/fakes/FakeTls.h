#pragma once
// An "encrypted" stream that encrypts nothing, for scripted protocol cases: it passes the
// bytes through and marks its handshake on the wire with kHandshakeMarker, so a scripted
// server's transcript shows where the upgrade happened (and reads it as one line). Its
// handshake can be made to fail with a text of the test's choice.
//
//   FakeTls tls;
//   CPopSession session(connection, tls.Factory());
//   ... server.ReadLine() for the marker ...
//   EXPECT_EQ(tls.peers[0].host, "127.0.0.1");
#include <memory>
#include <string>
#include <vector>

#include "platform/Tls.h"

class FakeTls {
public:
    static constexpr char kHandshakeMarker[] = "<TLS handshake>\r\n";

    // Streams made by this factory must not outlive it.
    platform::TlsFactory Factory();

    std::string failure;                   // not empty: every handshake fails with this text
    std::vector<platform::TlsPeer> peers;  // what each stream was to verify, in order
    int handshakes = 0;                    // handshakes that succeeded

private:
    class Stream;
};
