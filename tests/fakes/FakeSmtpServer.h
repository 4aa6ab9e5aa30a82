#pragma once
// An in-memory SMTP server (RFC 5321) that sessions reach through the connections its
// Factory() makes, as FakePopServer does for POP3. It greets, takes HELO or EHLO, MAIL,
// RCPT and DATA, and keeps every message it accepted with its recipient, the data as it
// arrived (still in transmission form). A recipient in refused gets a 550.
#include <set>
#include <string>
#include <vector>

#include "platform/Connection.h"

class FakeSmtpServer {
public:
    struct Delivery {
        std::string to;
        std::string data;  // up to the end of data, without it
    };

    FakeSmtpServer();
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    platform::ConnectionFactory Factory();

    std::set<std::string> refused;  // recipients answered with 550
    bool reachable = true;
    int refusedError;

    std::vector<Delivery> accepted;
    int conversations = 0;

private:
    class Conversation;
};
