// The settings pages' sign-ins, run beside the UI thread against the stand-in provider:
// the tokens kept for the account and the end told on the UI thread; a cancel, and the
// runner's end, stop a sign-in that waits for the browser.
#include "app/SignInRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "base/Format.h"
#include "fakes/FakeFiles.h"
#include "fakes/FakeSecretProtector.h"
#include "platform/Random.h"
#include "servers/StandInProvider.h"
#include "text/Texts.h"

namespace {

// The runner is a local of each test and so goes before this fixture's members, which its
// callbacks reach through this. A test decides when a posted call runs: post queues it from
// whichever thread calls, and RunPosted takes it out on the test's thread, which stands for the UI
// thread.
class SignInRunnerTest : public ::testing::Test {
protected:
    SignInServices Services(bool browse)
    {
        SignInServices services;
        services.listen = platform::CreateLoopbackListener;
        services.random = platform::RandomBytes;
        services.connect = platform::CreateTcpConnection;
        // The address is copied into the thread, which may still run after this call has returned.
        // Without browse nothing visits the address, so the sign-in is left waiting. A test may
        // let one sign-in browse: assigning over a thread not yet joined ends the process.
        services.openBrowser = [this, browse](const std::string& address) {
            if (browse)
                browser = std::thread([address] { VisitAsBrowser(address); });
        };
        return services;
    }

    SignInSetting Setting()
    {
        SignInSetting setting;
        setting.way = SIGN_IN_PROVIDER;
        setting.user = "me@mail.test";
        setting.provider.authorizeUrl = stand.AuthorizeUrl();
        setting.provider.tokenUrl = stand.TokenUrl();
        setting.provider.clientId = "client-1";
        return setting;
    }

    // Waits for what the runner posts to the UI thread, and runs it here.
    void RunPosted()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!posted.empty()) {
                    // The call runs with the mutex held, so it must not post again from this
                    // thread: the mutex is not recursive.
                    posted.front()();
                    posted.pop_front();
                    return;
                }
            }
            // A fatal assertion leaves this helper alone; the test goes on with told still false.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "nothing was told";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    ~SignInRunnerTest() override
    {
        // A std::thread destroyed while joinable ends the process, and the browser still talks to
        // stand, so the join comes before the members go.
        if (browser.joinable())
            browser.join();
    }

    StandInProvider stand;
    FakeFiles files;
    std::shared_ptr<COAuthAccounts> accounts = std::make_shared<COAuthAccounts>(
        std::make_shared<CSignInStore>(files, std::make_unique<FakeSecretProtector>()));
    std::mutex mutex;
    std::deque<std::function<void()>> posted;
    CSignInRunner::Post post = [this](std::function<void()> call) {
        std::lock_guard<std::mutex> lock(mutex);
        posted.push_back(std::move(call));
    };
    std::thread browser;
    bool told = false;
    bool signedIn = false;
    std::string text;
    CSignInRunner::Done done = [this](bool ok, const std::string& said) {
        told = true;
        signedIn = ok;
        text = said;
    };
};

TEST_F(SignInRunnerTest, TheTokensAreKeptAndTheEndIsToldOnTheUiThread)
{
    CSignInRunner runner(Services(true), accounts, post);
    runner.Start(Setting(), done);
    RunPosted();
    EXPECT_TRUE(told);
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(text, StrFormat(Text(TXT_SIGN_IN_DONE).c_str(), "me@mail.test"));
    EXPECT_TRUE(accounts->Account("me@mail.test", Setting().provider)->IsSignedIn());
}

TEST_F(SignInRunnerTest, ACancelEndsASignInThatWaits)
{
    CSignInRunner runner(Services(false), accounts, post);
    runner.Start(Setting(), done);
    // Gives the sign-in time to get under way, so that the cancel meets it waiting for a browser
    // that does not come.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    runner.Cancel();
    RunPosted();
    EXPECT_FALSE(signedIn);
    EXPECT_EQ(text, StrFormat(Text(TXT_SIGN_IN_FAILED).c_str(), "me@mail.test", "The sign-in was cancelled"));
    EXPECT_FALSE(accounts->Account("me@mail.test", Setting().provider)->IsSignedIn());
}

TEST_F(SignInRunnerTest, ItsEndStopsASignInThatWaitsAndTellsNothingAfter)
{
    const auto start = std::chrono::steady_clock::now();
    {
        CSignInRunner runner(Services(false), accounts, post);
        runner.Start(Setting(), done);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Calls queued before the runner's end are run after it, as a UI thread would do late; even
    // then done must not be reached.
    for (auto& call : posted)
        call();
    EXPECT_FALSE(told);
}

}  // namespace
