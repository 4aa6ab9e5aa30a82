#pragma once
// A bare IMAP client for tests of the test servers and of the response reader: it sends
// commands as imap::Command forms them (each literal's piece after the server's
// continuation request) and reads responses through imap::ResponseAssembler and
// imap::ParseResponse, over a real connection with every wait bounded. It decides
// nothing itself; the test reads what came.
//
//   ImapTestClient client;
//   ASSERT_EQ(client.Connect(host, port), "");
//   std::vector<ImapTestClient::Received> got;
//   ASSERT_EQ(client.Run(login, got), "");   // every response up to the tagged one
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mail/imap/Command.h"
#include "mail/imap/Response.h"
#include "platform/Connection.h"
#include "platform/Tls.h"

class ImapTestClient {
public:
    // One response as it came and as the reader read it (its views point into text).
    struct Received {
        std::unique_ptr<std::string> text;
        imap::Response response;
    };

    ImapTestClient();
    ~ImapTestClient();

    // Each returns "" on success, else what failed.
    std::string Connect(const std::string& host, std::uint16_t port);
    // Connects with TLS from the first byte, the server pinned by its fingerprint.
    std::string ConnectTls(const std::string& host, std::uint16_t port, const std::string& fingerprint);
    // Runs the handshake on the open connection (after STARTTLS's OK).
    std::string StartTls(const std::string& host, const std::string& fingerprint);

    // Sends command's pieces and reads every response up to its tagged one (a
    // continuation request before each piece after the first). IDLE, which the server
    // answers with a continuation alone, goes by Send and ReadResponse.
    std::string Run(const imap::Command& command, std::vector<Received>& responses);
    std::string Send(const std::string& bytes);
    // The next response, waiting at most timeoutMs for it.
    std::string ReadResponse(Received& received, int timeoutMs = kTimeoutMs);
    // Whether the server closed the connection within timeoutMs (and sent nothing).
    bool ClosedWithin(int timeoutMs);

    static constexpr int kTimeoutMs = 10000;
    static constexpr std::size_t kLongestLine = 64 * 1024;
    static constexpr std::size_t kLargestLiteral = 64 * 1024 * 1024;

    std::size_t largestLiteral = kLargestLiteral;

private:
    std::string ReadLine(std::string& line, int timeoutMs);
    std::string Receive(int timeoutMs);

    std::unique_ptr<platform::Connection> m_connection;
    std::string m_pending;  // received, not yet read
};
