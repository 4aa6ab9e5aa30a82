// --check: one check of every mailbox to be checked, a line of what each found, the exit
// code by whether all logged in, and no trace left anywhere.
#include "shell/service/CheckOnce.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeNetwork.h"
#include "fakes/FakePopServer.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSmtpServer.h"
#include "fakes/TempDir.h"
#include "shell/service/ExitCodes.h"
#include "text/Texts.h"

using ::testing::HasSubstr;

namespace {

// Two host names, so that each mailbox reaches its own fake server and the conversations can be
// counted apart.
constexpr const char* kFirstHost = "pop.first.example";
constexpr const char* kSecondHost = "pop.second.example";

class CheckOnceTest : public ::testing::Test {
public:
    CheckOnceTest()
    {
        // The expected lines below are English literals, so the language is fixed before anything
        // is checked. The setting outlives the fixture, which is why the destructor sets Russian
        // again for tests that run later.
        SetProgramLanguage(Language::English);
        network.Listen(kFirstHost, 110, first.Factory());
        network.Listen(kSecondHost, 110, second.Factory());
        network.Listen("smtp.example", 25, smtp.Factory());
        // The journal path lies in the temporary folder, where a test can look for the file and
        // find that none was written.
        files.defaultJournalPath = dir.File("quillbox.log");
        // Different counts show which server a line came from, and cover both the plural "2
        // messages" and the singular "1 message".
        first.SetMessageCount(2);
        second.SetMessageCount(1);
    }
    ~CheckOnceTest() override { SetProgramLanguage(Language::Russian); }

    void Put(const std::string& section, const std::string& key, FakeProfile::Value value)
    {
        // Assigning replaces a value already there, so a test can call PutBoth() first and then
        // spoil a single key.
        profile.values[{section, key}] = std::move(value);
    }
    // Both mailboxes, counted by ids and forwarded, as a service would run them.
    void PutBoth()
    {
        Put("Setting", "server", std::string(kFirstHost));
        Put("Setting", "user", first.user);
        Put("Setting", "pass", *secrets.Protect(first.pass));
        Put("Setting", "uidl", std::uint32_t{1});
        Put("Setting", "serverSmtp", std::string("smtp.example"));
        // Forwarding is on and its SMTP server is listening, so zero SMTP conversations means that
        // the check held back, not that it had nowhere to send.
        Put("Setting", "forward", std::uint32_t{1});
        Put("Setting", "forward address", std::string("me@example.org"));
        Put("Mailbox2", "server", std::string(kSecondHost));
        Put("Mailbox2", "user", second.user);
        Put("Mailbox2", "pass", *secrets.Protect(second.pass));
        Put("Mailbox2", "uidl", std::uint32_t{1});
        Put("Mailbox2", "name", std::string("Second"));
    }
    int Check()
    {
        // One test calls this several times; without the clearing, lines of the earlier run would
        // be compared too.
        lines.clear();
        // Settings come from the store over the fake profile. The path is not opened here; it is
        // the text that the message about a profile without mailboxes shows.
        return shell_service::CheckEveryMailboxOnce(store, CheckServices{network.Factory(), {}, nullptr, &files}, clock,
                                                    files, "/home/user/.config/Ferrowind/quillbox.conf",
                                                    [this](const std::string& line) { lines.push_back(line); });
    }

    TempDir dir;
    FakeClock clock;
    FakeFiles files;
    FakeProfile profile;
    FakeSecretProtector secrets;
    FakePopServer first;
    FakePopServer second;
    FakeSmtpServer smtp;
    FakeNetwork network;
    // The store is built from profile, secrets and files, so it must stay declared after them:
    // members are constructed in order of declaration.
    CSettingsStore store{profile, secrets, files};
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(CheckOnceTest, EachMailboxSaysWhatItHoldsAndNothingIsForwardedOrRecorded)
{
    PutBoth();
    // The third mailbox names the second server but has checked at 0. It must add no line, and the
    // second server's count must stay at 1.
    Put("Mailbox3", "server", std::string(kSecondHost));
    Put("Mailbox3", "checked", std::uint32_t{0});
    EXPECT_EQ(Check(), shell_service::EXIT_DONE);
    EXPECT_EQ(lines, (std::vector<std::string>{"user@pop.first.example: logged in, 2 messages",
                                               "Second: logged in, 1 message"}));
    EXPECT_EQ(second.conversations, 1) << "the one not to be checked is not";
    EXPECT_EQ(smtp.conversations, 0);
    // Both mailboxes have uidl at 1, yet the check must not ask for the ids.
    EXPECT_EQ(first.transcript.find("UIDL"), std::string::npos) << "told by the count: nothing to record";
    EXPECT_EQ(first.transcript.find("RETR"), std::string::npos);
    EXPECT_EQ(files.replaces, 0);
    EXPECT_FALSE(FileExists(*files.defaultJournalPath));
}

TEST_F(CheckOnceTest, AMailboxThatDoesNotLogInSaysWhyAndFailsTheWhole)
{
    // Each case spoils only Mailbox2 and gives the line expected for it; the first mailbox must
    // still log in and be reported.
    const struct {
        const char* what;
        std::function<void(CheckOnceTest&)> spoil;
        const char* line;
    } cases[] = {
        {"a wrong password",
         [](CheckOnceTest& t) { t.Put("Mailbox2", "pass", *t.secrets.Protect("wrong secret")); },
         "Second: Server pop.second.example refused the user name or password: -ERR [AUTH] Authentication failed."},
        {"no server there", [](CheckOnceTest& t) { t.second.reachable = false; },
         "Second: Cannot reach server pop.second.example: connect() failed with error 111"},
        {"no password", [](CheckOnceTest& t) { t.Put("Mailbox2", "pass", std::string()); },
         "Second: not checked: no user name or no password (quillbox --set-password sets one)"},
        {"a password that does not open",
         [](CheckOnceTest& t) { t.Put("Mailbox2", "pass", std::string(FakeSecretProtector::kMarker) + "zz"); },
         "Second: The password cannot be read: the keyring is locked or the key is lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may leave a changed password or an unreachable server behind, so both are put
        // back before the next one spoils its own part.
        profile.values.clear();
        second.reachable = true;
        PutBoth();
        c.spoil(*this);
        // One failed mailbox is enough for EXIT_FAILED, although the other logged in.
        EXPECT_EQ(Check(), shell_service::EXIT_FAILED);
        EXPECT_EQ(lines, (std::vector<std::string>{"user@pop.first.example: logged in, 2 messages", c.line}));
        // The wrong password of the first case is "wrong secret", so this search would find it if
        // a message repeated it.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

TEST_F(CheckOnceTest, AProfileWithoutAMailboxToCheckSaysSo)
{
    // The only mailbox present has checked at 0, which counts as having none: the code is
    // EXIT_NO_MAILBOX, neither done nor failed.
    Put("Mailbox2", "server", std::string(kSecondHost));
    Put("Mailbox2", "checked", std::uint32_t{0});
    EXPECT_EQ(Check(), shell_service::EXIT_NO_MAILBOX);
    EXPECT_EQ(lines, (std::vector<std::string>{"No mailbox is set up in the profile /home/user/.config/Ferrowind/quillbox.conf",
                                               Text(TXT_SERVICE_NO_MAILBOX_HINT)}));
    EXPECT_EQ(second.conversations, 0);
}
