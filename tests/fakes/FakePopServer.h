#pragma once
// An in-memory POP3 server (RFC 1939) that mail sessions reach through the fake
// connections its Factory() makes: each connection is one conversation with the same
// mailbox. It answers USER, PASS, STAT, LIST n, RETR n, TOP n 0, UIDL and QUIT, records every byte
// the clients sent, and never changes the mailbox. A receive with nothing to read
// fails as a time-out would, so a client that waits for a reply it never provoked
// fails at once instead of hanging.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Connection.h"

class FakePopServer {
public:
    FakePopServer();
    ~FakePopServer();
    FakePopServer(const FakePopServer&) = delete;
    FakePopServer& operator=(const FakePopServer&) = delete;

    // Connections made by this factory must not outlive the server.
    platform::ConnectionFactory Factory();

    // Fills the mailbox with count generated messages ("Subject: message <n>").
    void SetMessageCount(int count);
    static std::string GeneratedMessage(int number);

    std::string user = "user";
    std::string pass = "secret";
    std::vector<std::string> messages;  // texts as stored: lines ending in CR LF, not dot-stuffed
    // The unique id of each message in UIDL's listing; a message beyond the ids given
    // has one made from its text. With uidlRefused UIDL gets -ERR.
    std::vector<std::string> uids;
    bool uidlRefused = false;
    std::set<int> unretrievable;  // message numbers whose RETR gets -ERR
    bool topRefused = false;      // every TOP gets -ERR
    std::string UidOf(std::size_t index) const;
    std::string greeting = "+OK POP3 server ready";
    bool reachable = true;              // false: every connect is refused
    int refusedError;                   // the OS number of a refused connection (ECONNREFUSED)

    std::string transcript;             // every byte any client sent, in order
    int conversations = 0;              // connections accepted

private:
    class Conversation;
};
