/*
 * Gives a test a mailbox of its own on the running POP3 server and collects what the SMTP server
 * delivered. Add writes the maildir first and the users line last, then waits until the server
 * will know the user; the object owns the directory from then on and removes it when destroyed.
 * DeliveredTo polls the one catch-all maildir that takes the mail for all addresses, and tells a
 * test's messages by their recipient, which is why addresses should carry the mailbox's tag.
 */
#include "realserver/RealMailboxes.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <new>
#include <thread>

#include "fakes/TempDir.h"
#include "servers/ServerVariables.h"

namespace fs = std::filesystem;

namespace {

// The first bytes of a file, where Postfix names the recipient.
std::string Head(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(1024, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer fails the read but still counts its bytes; one that cannot be
    // opened gives an empty string.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

}  // namespace

Servers TheServers()
{
    return {Variable("QUILLBOX_TEST_POP3_HOST"), Variable("QUILLBOX_TEST_POP3_MAILDIR"), Variable("QUILLBOX_TEST_SMTP_HOST"),
            Variable("QUILLBOX_TEST_SMTP_MAILDIR"), Port("QUILLBOX_TEST_POP3_PORT"), Port("QUILLBOX_TEST_SMTP_PORT")};
}

std::optional<TestMailbox> TestMailbox::Add(const Servers& servers, const std::string& prefix,
                                            const std::vector<std::string>& messages)
{
    // Three steps up from the fixture user's maildir: base/mail/user/Maildir gives base.
    const fs::path base = fs::path(servers.popMaildir).parent_path().parent_path().parent_path();
    const fs::path users = base / "users";
    if (!fs::exists(users))
        return std::nullopt;
    TestMailbox mailbox;
    mailbox.tag = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
    mailbox.user = prefix + mailbox.tag;
    const fs::path home = base / "mail" / mailbox.user;
    mailbox.maildir = home / "Maildir";
    fs::remove_all(home);
    for (const char* folder : {"cur", "new", "tmp"})
        fs::create_directories(mailbox.maildir / folder);
    for (const std::string& message : messages)
        mailbox.Deliver(message);
    // The temporary stream is closed at the end of this statement, so the line is in the file
    // before the wait begins.
    std::ofstream(users, std::ios::app) << mailbox.user << ":{PLAIN}secret\n";
    // Dovecot looks at its users file at most once a second, so a user added in the
    // second of its last look (other tests log in all the time) is unknown until the
    // next second.
    const std::time_t added = std::time(nullptr);
    while (std::time(nullptr) == added)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return mailbox;
}

TestMailbox::TestMailbox(TestMailbox&& other) noexcept
    : tag(std::move(other.tag)), user(std::move(other.user)), maildir(std::move(other.maildir)),
      m_delivered(other.m_delivered)
{
    // An empty maildir marks an object that owns nothing. Without this the moved-from object, such
    // as the local one in Add, would delete the directory its successor now holds.
    other.maildir.clear();
}

TestMailbox& TestMailbox::operator=(TestMailbox&& other) noexcept
{
    if (this != &other) {
        // Removes the mailbox held so far, then builds the new one in its place; the test for
        // self-assignment keeps an object from deleting its own directory.
        this->~TestMailbox();
        new (this) TestMailbox(std::move(other));
    }
    return *this;
}

TestMailbox::~TestMailbox()
{
    // Takes the user's whole home, one level above Maildir. The line in the users file stays.
    if (!maildir.empty())
        fs::remove_all(maildir.parent_path());
}

void TestMailbox::Deliver(const std::string& message)
{
    // The number in the name grows with each delivery, so the order by name is the order of
    // delivery. Nothing after "2," means no flags are set.
    WriteFileBytes((maildir / "cur" / (std::to_string(1000000001 + m_delivered++) + ".M1P1.test:2,")).string(), message);
}

std::vector<std::string> DeliveredTo(const fs::path& maildirs, const std::string& address, std::size_t count,
                                     int quietMs)
{
    const fs::path folder = maildirs / "catchall" / "Maildir" / "new";
    // The line breaks on both sides make this match a whole header line, not an address that
    // merely ends or begins alike.
    const std::string recipient = "\nX-Original-To: " + address + "\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::map<fs::path, bool> seen;  // file name: addressed to address
    std::vector<fs::path> found;
    auto lastFound = std::chrono::steady_clock::now();
    for (;;) {
        // Each file's head is read once, when its name is first seen.
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                if (seen.emplace(entry.path(), false).second && Head(entry.path()).find(recipient) != std::string::npos) {
                    seen[entry.path()] = true;
                    found.push_back(entry.path());
                    lastFound = std::chrono::steady_clock::now();
                }
        const auto now = std::chrono::steady_clock::now();
        const bool quiet = now - lastFound >= std::chrono::milliseconds(quietMs);
        // Enough files alone do not end the wait: with count 3 and quietMs 1000, a third file at
        // 2.0 s ends it at about 3.0 s, and a surplus fourth at 2.5 s is still caught. At the
        // deadline fewer than count may be returned, so callers check the size.
        if ((found.size() >= count && quiet) || now >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> files;
    for (const fs::path& path : found)
        files.push_back(ReadFileBytes(path.string()));
    return files;
}
