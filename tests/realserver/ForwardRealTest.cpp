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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/MainDlg.h"
#include "fakes/TempDir.h"
#include "realserver/RealProgram.h"
#include "servers/Maildir.h"
#include "servers/ServerVariables.h"
#include "realserver/RealMailboxes.h"

namespace {

namespace fs = std::filesystem;

const std::string kPagerId = "5551234";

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

class ForwardReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* set : {"POP3", "SMTP"})
            if (const std::string missing = WhyNoServers(set); !missing.empty())
                GTEST_SKIP() << missing;
        servers = TheServers();
        // A mailbox of this test's own beside the server's fixture user, so that tests of
        // that mailbox running at the same time see it unchanged.
        messages = Fixtures();
        mailbox = TestMailbox::Add(servers, "forward", messages);
        if (!mailbox)
            GTEST_SKIP() << "the POP3 server keeps no users file beside " << servers.popMaildir;
        tag = mailbox->tag;
        user = mailbox->user;
        maildir = mailbox->maildir;
    }

    Servers servers;
    std::optional<TestMailbox> mailbox;
    std::string tag, user;
    fs::path maildir;
    std::vector<std::string> messages;
};

TEST_F(ForwardReal, CheckForwardsEveryNewMessageWholeAndLeavesTheMailboxAlone)
{
    const auto before = MaildirFiles(maildir);
    TempDir dir;
    RealProgram app{true};
    CMainDlg& dlg = app.dlg;
    dlg.m_settings.m_strServer = servers.popHost;
    dlg.m_settings.m_nPortPOP = servers.popPort;
    dlg.m_settings.m_strUser = user;
    dlg.m_settings.m_strPass = "secret";
    dlg.m_settings.m_strServerSmtp = servers.smtpHost;
    dlg.m_settings.m_nPortSmtp = servers.smtpPort;
    dlg.m_settings.m_bForward = 1;
    dlg.m_settings.m_strForwardAddress = "forward" + tag + "@mail.test";
    dlg.m_settings.m_bPager = 1;
    dlg.m_settings.m_strPagerAddress = "pager" + tag + "@mail.test";
    dlg.m_settings.m_strPagerId = kPagerId;
    dlg.m_settings.m_strLogFile = dir.File("quillbox.log");
    dlg.OpenJournal(platform::JournalMode::Fresh);

    dlg.RunCheck();

    EXPECT_EQ(dlg.m_nLastCount, static_cast<int>(messages.size()));
    dlg.CloseJournal();
    const std::string journal = ReadFileBytes(dlg.m_settings.m_strLogFile);
    EXPECT_EQ(journal.find("failed"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("Unable"), std::string::npos) << journal;

    std::vector<std::string> forwarded, paged, expectForwarded, expectPaged;
    for (const std::string& file : DeliveredTo(servers.smtpMaildir, dlg.m_settings.m_strForwardAddress, messages.size()))
        forwarded.push_back(WithoutTraceHeaders(file));
    for (const std::string& file : DeliveredTo(servers.smtpMaildir, dlg.m_settings.m_strPagerAddress, messages.size())) {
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
