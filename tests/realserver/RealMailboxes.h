#pragma once
// Mailboxes of a test's own on the real test servers: a user added to the POP3 server
// with a maildir of given messages, and what the SMTP server delivered to an address.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct Servers {
    std::string popHost, popMaildir, smtpHost, smtpMaildir;
    unsigned short popPort = 0, smtpPort = 0;
};

// The test servers of the pop3 and smtp sets.
Servers TheServers();

// A user of the POP3 server with a maildir of its own, removed with it. The server keeps
// its indexes elsewhere and only reads the maildir, so the files may stay the test's.
class TestMailbox {
public:
    // A new user named prefix and a number, password "secret", holding messages; nullopt
    // when the server keeps no users file to add one to.
    static std::optional<TestMailbox> Add(const Servers& servers, const std::string& prefix,
                                          const std::vector<std::string>& messages);
    TestMailbox(TestMailbox&& other) noexcept;
    TestMailbox& operator=(TestMailbox&& other) noexcept;
    ~TestMailbox();

    // Puts message in the maildir as the next one.
    void Deliver(const std::string& message);

    std::string tag;   // the number that makes the names the test's own
    std::string user;
    std::filesystem::path maildir;

private:
    TestMailbox() = default;
    int m_delivered = 0;
};

// The delivered files for address, once count of them are there (at most 30 s), or all
// of them after quiet for quietMs when there may be more. Other tests' deliveries in the
// same maildir are told apart by their recipient line.
std::vector<std::string> DeliveredTo(const std::filesystem::path& maildirs, const std::string& address,
                                     std::size_t count, int quietMs = 0);
