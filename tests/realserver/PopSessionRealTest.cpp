// CPopSession against a real POP3 server (Dovecot, the test servers' pop3 set),
// compared with the message files of its maildir.
#include "mail/PopSession.h"
#include "platform/Tls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "servers/DotStuffed.h"
#include "servers/Maildir.h"
#include "servers/ServerVariables.h"

namespace {

namespace fs = std::filesystem;

// TheServer fills this by position, so the order of the members is part of the contract between
// the two.
struct Pop3Server {
    std::string host, user, pass;
    unsigned short port = 0;
    fs::path maildir;
};

Pop3Server TheServer()
{
    return {Variable("QUILLBOX_TEST_POP3_HOST"), Variable("QUILLBOX_TEST_POP3_USER"), Variable("QUILLBOX_TEST_POP3_PASS"),
            Port("QUILLBOX_TEST_POP3_PORT"), Variable("QUILLBOX_TEST_POP3_MAILDIR")};
}

// The messages in the order the server numbers them: by file name, as it found them.
std::vector<std::string> Messages(const fs::path& maildir)
{
    std::vector<std::string> messages;
    // The keys begin with the folder's name. A maildir keeps messages still being written in tmp
    // and the server does not number them, so counting one here would shift every message after
    // it.
    for (const auto& file : MaildirFiles(maildir))
        if (file.first.compare(0, 4, "tmp/") != 0)
            messages.push_back(file.second);
    return messages;
}

class PopSessionReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp and the test body does not run, so no test meets the empty
        // server and messages this leaves.
        if (const std::string missing = WhyNoServers("POP3"); !missing.empty())
            GTEST_SKIP() << missing;
        server = TheServer();
        messages = Messages(server.maildir);
        // With no messages the loops below would pass without comparing anything.
        ASSERT_FALSE(messages.empty()) << "no fixture messages in " << server.maildir;
    }

    // One check as the program makes it, and a look at every message.
    void CheckAndRetrieveAll(CPopSession& session)
    {
        // A failed ASSERT leaves only this function, not the test that called it; a caller with
        // more to do has to ask HasFatalFailure.
        ASSERT_TRUE(session.Connect(server.host, server.port)) << session.GetError();
        ASSERT_TRUE(session.Login(server.user, server.pass)) << session.GetError();
        ASSERT_EQ(session.m_nCount, static_cast<int>(messages.size()));
        // POP3 numbers messages from 1 and the vector from 0: message 1 is messages[0].
        for (int n = 1; n <= session.m_nCount; ++n) {
            const std::string& file = messages[static_cast<std::size_t>(n - 1)];
            const int size = session.GetSize(n);
            ASSERT_EQ(size, static_cast<int>(file.size())) << "LIST " << n << ": " << session.GetError();
            // LIST counts the file's own bytes, but the text is kept dot-stuffed, one byte longer
            // for each line that begins with a dot: ".a" with its CR LF is listed as 4 bytes and
            // arrives as 5. The extra room takes those dots and the closing zero.
            std::vector<char> buffer(static_cast<std::size_t>(size) + SESSION_BUFFER_SIZE);
            std::size_t length = 0;
            ASSERT_TRUE(session.Retrieve(n, buffer.data(), buffer.size(), &length)) << session.GetError();
            ASSERT_TRUE(std::string(buffer.data(), length) == DotStuffed(file)) << "RETR " << n << " differs from its file";
            // The text is ended by a zero exactly at length and holds none before it.
            ASSERT_EQ(std::char_traits<char>::length(buffer.data()), length);
        }
        session.Close();
    }

    Pop3Server server;
    std::vector<std::string> messages;
};

TEST_F(PopSessionReal, CountsListsAndRetrievesTheMaildirsMessages)
{
    CPopSession session{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    CheckAndRetrieveAll(session);
}

TEST_F(PopSessionReal, FixturesHoldStuffedDotsAndALargeMessage)
{
    // Stuffing changes a text only where a line begins with a dot, so a difference proves that
    // there is such a line. Without one, the comparisons of the other tests would say nothing
    // about stuffing.
    const bool hasDotLine = std::any_of(messages.begin(), messages.end(),
                                        [](const std::string& m) { return DotStuffed(m) != m; });
    const bool hasLarge = std::any_of(messages.begin(), messages.end(),
                                      [](const std::string& m) { return m.size() > 512 * 1024; });
    EXPECT_TRUE(hasDotLine);
    EXPECT_TRUE(hasLarge);
}

TEST_F(PopSessionReal, RefusesWhatTheMailboxDoesNotHold)
{
    CPopSession session{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    ASSERT_TRUE(session.Connect(server.host, server.port)) << session.GetError();
    ASSERT_TRUE(session.Login(server.user, server.pass)) << session.GetError();
    // The first number past the end: with 2 messages, 3.
    const int above = session.m_nCount + 1;
    // A refused LIST gives size 0, and the server's own reply stays as the error.
    EXPECT_EQ(session.GetSize(above), 0);
    EXPECT_EQ(session.GetError().compare(0, 4, "-ERR"), 0) << session.GetError();
    char buffer[64];
    // Here the error is the session's own text and not an -ERR reply: the number is held against
    // m_nCount first.
    EXPECT_FALSE(session.Retrieve(above, buffer, sizeof buffer));
    EXPECT_EQ(session.GetError(), "Not exist message " + std::to_string(above));
    // Message 0 passes the count test; the server's refusal ends it at once.
    EXPECT_FALSE(session.Retrieve(0, buffer, sizeof buffer));
    EXPECT_EQ(session.GetError().compare(0, 4, "-ERR"), 0) << session.GetError();
}

TEST_F(PopSessionReal, WrongPasswordIsRefusedWithoutShowingIt)
{
    // Built around the right password so that it surely differs from it, and long enough not to
    // turn up in a server's reply by chance.
    const std::string wrong = "not-" + server.pass + "-at-all";
    CPopSession session{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    ASSERT_TRUE(session.Connect(server.host, server.port)) << session.GetError();
    EXPECT_FALSE(session.Login(server.user, wrong));
    EXPECT_EQ(session.GetError().compare(0, 4, "-ERR"), 0) << session.GetError();
    EXPECT_EQ(session.GetError().find(wrong), std::string::npos);
    EXPECT_EQ(session.m_nCount, 0);
}

TEST_F(PopSessionReal, MaildirStaysByteIdenticalAfterManyChecks)
{
    // Taken before the first session, so that a change made by any of the checks shows.
    const auto before = MaildirFiles(server.maildir);
    for (int check = 0; check < 50; ++check) {
        CPopSession session{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        CheckAndRetrieveAll(session);
        // Ends the test at the first failed check instead of repeating the same failure up to 50
        // times.
        if (HasFatalFailure())
            return;
    }
    const auto after = MaildirFiles(server.maildir);
    // Equal counts, with every earlier name found again below, also rule out an added file.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& file : before) {
        const auto same = after.find(file.first);
        // A maildir keeps a message's flags in its file name, so a message merely marked as seen
        // would be missing under its old name.
        ASSERT_NE(same, after.end()) << file.first << " is gone";
        EXPECT_TRUE(same->second == file.second) << file.first << " changed";
    }
}

// TOP n 0 gives each message's header, dot-stuffing undone, and changes nothing: the
// session ends without QUIT, as every check does.
TEST_F(PopSessionReal, TopGivesEachHeaderAndLeavesTheMaildirByteIdentical)
{
    const auto before = MaildirFiles(server.maildir);
    CPopSession session{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    ASSERT_TRUE(session.Connect(server.host, server.port)) << session.GetError();
    ASSERT_TRUE(session.Login(server.user, server.pass)) << session.GetError();
    for (int n = 1; n <= session.m_nCount; ++n) {
        const std::string& file = messages[static_cast<std::size_t>(n - 1)];
        // The first empty line ends the header. In "A: b", CR LF, CR LF, "body" it is found at 4,
        // and the expected header is the first 8 bytes, the empty line included. A file without
        // one is all header.
        const std::size_t blank = file.find("\r\n\r\n");
        std::string header;
        ASSERT_TRUE(session.Top(n, header)) << "TOP " << n << ": " << session.GetError();
        EXPECT_EQ(header, blank == std::string::npos ? file : file.substr(0, blank + 4)) << "TOP " << n;
    }
    // Closed before the maildir is read again, so that what the server does at the end of a
    // session is seen too.
    session.Close();
    EXPECT_TRUE(MaildirFiles(server.maildir) == before) << "the maildir changed";
}

}  // namespace
