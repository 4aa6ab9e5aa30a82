// A whole check against real servers: Dovecot (the test servers' pop3 set) holds the
// mailbox, RunCheck finds its messages new and forwards them to Postfix (the smtp set),
// and what Postfix delivers is compared with the message files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "fakes/FakeWindowHost.h"
#include "fakes/TempDir.h"
#include "servers/Maildir.h"
#include "servers/ServerVariables.h"

namespace {

namespace fs = std::filesystem;

const std::string kPagerId = "5551234";

struct Servers {
    std::string popHost, popMaildir, smtpHost, smtpMaildir;
    unsigned short popPort = 0, smtpPort = 0;
};

Servers TheServers()
{
    return {Variable("QUILLBOX_TEST_POP3_HOST"), Variable("QUILLBOX_TEST_POP3_MAILDIR"), Variable("QUILLBOX_TEST_SMTP_HOST"),
            Variable("QUILLBOX_TEST_SMTP_MAILDIR"), Port("QUILLBOX_TEST_POP3_PORT"), Port("QUILLBOX_TEST_SMTP_PORT")};
}

// A message file: header lines, an empty line, the body, every line ending in CR LF.
std::string Message(const std::string& subject, const std::string& body)
{
    return "From: Sender <sender@mail.test>\r\nTo: test@mail.test\r\nSubject: " + subject + "\r\n\r\n" + body;
}

// The mailbox this test forwards: small and large, lines that begin with dots (more than
// enough to outgrow the LIST size by the session buffer once stuffed), 8-bit text, and a
// message of header lines only.
std::vector<std::string> Fixtures()
{
    std::string manyDots, large, cyrillic;
    for (int i = 0; i < 6000; ++i)
        manyDots += (i % 3 == 0 ? "." : i % 3 == 1 ? ".." + std::to_string(i) : ".line " + std::to_string(i)) + "\r\n";
    for (int i = 0; i < 30000; ++i)
        large += (i % 40 == 0 ? "." : "") + std::to_string(i) + " the quick brown fox jumps over the lazy dog, a large message\r\n";
    for (int i = 0; i < 20; ++i)
        cyrillic += "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0 \xb9" + std::to_string(i) + "\r\n";
    return {Message("short", "A short message.\r\n"),
            Message("dots", ".\r\n..\r\n.leading dot\r\n...three\r\nmiddle . dot\r\n.\r\n"),
            Message("many dots", manyDots),
            Message("large", large),
            Message("cp1251", cyrillic),
            "From: Sender <sender@mail.test>\r\nTo: test@mail.test\r\nSubject: headers only\r\n"};
}

// What Postfix delivers of a text it received with CR LF lines: LF lines, and after a
// text that ends in a line break the one empty line that the end of data adds.
std::string Delivered(const std::string& text) { return LineFeeds(text) + "\n"; }

// The first bytes of a file, where Postfix names the recipient.
std::string Head(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(1024, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

// The delivered files for address, once count of them are there (at most 30 s). Other
// tests' deliveries in the same maildir are told apart by their recipient line.
std::vector<std::string> DeliveredTo(const fs::path& maildirs, const std::string& address, std::size_t count)
{
    const fs::path folder = maildirs / "catchall" / "Maildir" / "new";
    const std::string recipient = "\nX-Original-To: " + address + "\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::map<fs::path, bool> seen;  // file name: addressed to address
    std::vector<fs::path> found;
    while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                if (seen.emplace(entry.path(), false).second && Head(entry.path()).find(recipient) != std::string::npos) {
                    seen[entry.path()] = true;
                    found.push_back(entry.path());
                }
        if (found.size() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> files;
    for (const fs::path& path : found)
        files.push_back(ReadFileBytes(path.string()));
    return files;
}

class ForwardReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* set : {"POP3", "SMTP"})
            if (const std::string missing = WhyNoServers(set); !missing.empty())
                GTEST_SKIP() << missing;
        servers = TheServers();
        // A mailbox of this test's own beside the server's fixture user, so that tests of
        // that mailbox running at the same time see it unchanged. The server keeps its
        // indexes elsewhere and only reads the maildir, so the files may stay this test's.
        const fs::path base = fs::path(servers.popMaildir).parent_path().parent_path().parent_path();
        const fs::path users = base / "users";
        if (!fs::exists(users))
            GTEST_SKIP() << "the POP3 server keeps no users file at " << users;
        tag = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
        user = "forward" + tag;
        const fs::path home = base / "mail" / user;
        maildir = home / "Maildir";
        fs::remove_all(home);
        for (const char* folder : {"cur", "new", "tmp"})
            fs::create_directories(maildir / folder);
        messages = Fixtures();
        for (std::size_t i = 0; i < messages.size(); ++i)
            WriteFileBytes((maildir / "cur" / (std::to_string(1000000001 + i) + ".M1P1.forward:2,")).string(), messages[i]);
        std::ofstream(users, std::ios::app) << user << ":{PLAIN}secret\n";
        // Dovecot looks at its users file at most once a second, so a user added in the
        // second of its last look (other tests log in all the time) is unknown until the
        // next second.
        const std::time_t added = std::time(nullptr);
        while (std::time(nullptr) == added)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    void TearDown() override
    {
        if (!maildir.empty())
            fs::remove_all(maildir.parent_path());
    }

    Servers servers;
    std::string tag, user;
    fs::path maildir;
    std::vector<std::string> messages;
};

TEST_F(ForwardReal, CheckForwardsEveryNewMessageWholeAndLeavesTheMailboxAlone)
{
    const auto before = MaildirFiles(maildir);
    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakeWindowHost window;
    TempDir dir;
    FakeToolkit toolkit;
    CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, CheckServices{platform::CreateTcpConnection, platform::CreateTlsConnection}, true});
    dlg.Attach(window);
    dlg.m_strServer = servers.popHost;
    dlg.m_nPortPOP = servers.popPort;
    dlg.m_strUser = user;
    dlg.m_strPass = "secret";
    dlg.m_strServerSmtp = servers.smtpHost;
    dlg.m_nPortSmtp = servers.smtpPort;
    dlg.m_bForward = 1;
    dlg.m_strForwardAddress = "forward" + tag + "@mail.test";
    dlg.m_bPager = 1;
    dlg.m_strPagerAddress = "pager" + tag + "@mail.test";
    dlg.m_strPagerId = kPagerId;
    dlg.m_strLogFile = dir.File("quillbox.log");
    dlg.OpenJournal(platform::JournalMode::Fresh);

    dlg.RunCheck();

    EXPECT_EQ(dlg.m_nLastCount, static_cast<int>(messages.size()));
    dlg.CloseJournal();
    const std::string journal = ReadFileBytes(dlg.m_strLogFile);
    EXPECT_EQ(journal.find("failed"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("Unable"), std::string::npos) << journal;

    std::vector<std::string> forwarded, paged, expectForwarded, expectPaged;
    for (const std::string& file : DeliveredTo(servers.smtpMaildir, dlg.m_strForwardAddress, messages.size()))
        forwarded.push_back(WithoutTraceHeaders(file));
    for (const std::string& file : DeliveredTo(servers.smtpMaildir, dlg.m_strPagerAddress, messages.size())) {
        paged.push_back(WithoutTraceHeaders(file));
        EXPECT_EQ(paged.back().rfind("Subject:" + kPagerId + "\n", 0), 0u) << paged.back().substr(0, 80);
    }
    for (const std::string& message : messages) {
        expectForwarded.push_back(Delivered(message));
        expectPaged.push_back(Delivered("Subject:" + kPagerId + "\r\n" + message));
    }
    std::sort(forwarded.begin(), forwarded.end());
    std::sort(paged.begin(), paged.end());
    std::sort(expectForwarded.begin(), expectForwarded.end());
    std::sort(expectPaged.begin(), expectPaged.end());
    ASSERT_EQ(forwarded.size(), messages.size());
    ASSERT_EQ(paged.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_TRUE(forwarded[i] == expectForwarded[i]) << "forwarded copy differs: " << forwarded[i].substr(0, 200);
        EXPECT_TRUE(paged[i] == expectPaged[i]) << "pager copy differs: " << paged[i].substr(0, 200);
    }

    EXPECT_TRUE(MaildirFiles(maildir) == before) << "the mailbox changed";
}

}  // namespace
