// A check whose login signs in with OAuth2, against a scripted POP3 server: a token
// command that hangs ends with the check's cancel, and a check without the services a
// way of signing in needs says so instead of sending anything.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "check/MailboxCheck.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeFiles.h"
#include "fakes/PrintFailureKind.h"
#include "fakes/TempDir.h"
#include "fakes/TestPrograms.h"
#include "servers/ScriptedServer.h"

namespace {

// Points a check at a scripted server on the loopback address, with a token command as the way to
// sign in. The services start with connections and files alone; a test adds what else it needs.
class CheckSignInTest : public ::testing::Test {
protected:
    CheckSignInTest()
    {
        settings.m_strServer = "127.0.0.1";
        settings.m_nPortPOP = server.Port();
        settings.m_strUser = "me@mail.test";
        settings.m_nSignInPOP = SIGN_IN_TOKEN_COMMAND;
        services.files = &files;
        platform::FileError error;
        journal->Open(journalPath, platform::JournalMode::Fresh, error);
    }

    // The journal is closed before its file is read, so call this once the check has ended.
    std::string Journal()
    {
        journal->Close();
        return ReadFileBytes(journalPath);
    }

    // The order of the members matters: the path is made from the directory and the journal from
    // the clock, so both must be declared before what uses them.
    TempDir dir;
    std::string journalPath = dir.File("quillbox.log");
    FakeClock clock;
    FakeFiles files;
    std::shared_ptr<CJournal> journal = std::make_shared<CJournal>(clock, platform::SystemFiles());
    ScriptedServer server;
    MailSettings settings;
    CheckServices services{platform::CreateTcpConnection, {}};
};

// Run blocks this thread, so the cancel comes from a second one, 200 ms later, to let the check
// reach the token command. The server offers XOAUTH2 and then stalls, and the helper hangs.
TEST_F(CheckSignInTest, ACancelEndsATokenCommandThatHangs)
{
    services.runProgram = platform::CreateProgramRun;
    settings.m_strTokenCommandPOP = "\"" + TestProgramPath("quillbox_token_helper") + "\" hang";
    server.Send("+OK ready\r\n").ReadLine().Send("+OK\r\nSASL XOAUTH2\r\n.\r\n").Stall();
    server.Start();
    CMailboxCheck check(settings, MailboxState{}, journal, services);
    const auto start = std::chrono::steady_clock::now();
    std::thread cancel([&check] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        check.Cancel();
    });
    const CheckResult result = check.Run(nullptr);
    cancel.join();
    // A wide bound for slow machines; it only has to tell a cancelled wait from one that goes on.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(result.outcome, CheckOutcome::NotLoggedIn);
    // The outcome is the same as for a refused login; the kind is what tells a cancel apart.
    EXPECT_EQ(result.failureKind, FailureKind::Cancelled);
    EXPECT_NE(Journal().find("was stopped: the check was cancelled"), std::string::npos);
}

// Neither a program runner nor the program's own sign-in is set in the services, so each way fails
// once the server has told its capabilities.
TEST_F(CheckSignInTest, WithoutWhatTheWayNeedsNothingIsSent)
{
    struct Case {
        std::uint32_t way;
        const char* failure;
    };
    for (const Case c : {Case{SIGN_IN_TOKEN_COMMAND, "The token command cannot be run here"},
                         Case{SIGN_IN_MICROSOFT, "The program's own sign-in is not at hand here"}}) {
        SCOPED_TRACE(c.failure);
        ScriptedServer pop;
        // The last ReadLine would take a further command, so a login sent after CAPA would show up
        // in Received below.
        pop.Send("+OK ready\r\n").ReadLine().Send("+OK\r\nSASL XOAUTH2\r\n.\r\n").ReadLine();
        pop.Start();
        settings.m_nPortPOP = pop.Port();
        settings.m_nSignInPOP = c.way;
        settings.m_strClientIdPOP = "client";
        const CheckResult result = CMailboxCheck(settings, MailboxState{}, journal, services).Run(nullptr);
        EXPECT_EQ(result.outcome, CheckOutcome::NotLoggedIn);
        EXPECT_EQ(result.failureKind, FailureKind::NoToken);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(pop.Received(), "CAPA\r\n");
    }
}

}  // namespace
