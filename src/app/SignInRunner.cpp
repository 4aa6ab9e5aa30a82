/*
 * Runs one sign-in at a time on a worker thread and hands its outcome back through the post
 * function. Starting another, or destroying the runner, first cancels the one in flight and waits
 * for its thread. The mutex guards the pointer to the running sign-in, which the caller's side and
 * the worker both touch.
 */
#include "app/SignInRunner.h"

#include "base/Format.h"
#include "text/Texts.h"

// One sign-in in flight: what cancels it.
struct CSignInRunner::Running {
    std::shared_ptr<CCancelSet> connections = std::make_shared<CCancelSet>();
    std::unique_ptr<COAuthSignIn> signIn;
};

CSignInRunner::CSignInRunner(SignInServices services, std::shared_ptr<COAuthAccounts> accounts, Post post)
    : m_services(std::move(services)), m_accounts(std::move(accounts)), m_post(std::move(post)),
      m_alive(std::make_shared<bool>(true))
{
}

CSignInRunner::~CSignInRunner()
{
    *m_alive = false;
    Finish();
}

void CSignInRunner::Cancel()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running) {
        m_running->signIn->Cancel();
        m_running->connections->CancelAll();
    }
}

void CSignInRunner::Finish()
{
    // The lock is released again before the join: the worker takes the same mutex as its last
    // step, so joining under it would deadlock.
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void CSignInRunner::Start(const SignInSetting& setting, Done done)
{
    // A sign-in replaced here still posts its own outcome, so its done is called too.
    Finish();
    auto running = std::make_shared<Running>();
    SignInServices services = m_services;
    const platform::ConnectionFactory connect = m_services.connect;
    const std::shared_ptr<CCancelSet> connections = running->connections;
    // Captures the set, not running, which owns the sign-in holding this function and would then
    // keep itself alive.
    services.connect = [connections, connect] { return connections->Watch(connect ? connect() : nullptr); };
    running->signIn = std::make_unique<COAuthSignIn>(std::move(services));
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_running = running;
    }
    const std::shared_ptr<COAuthAccount> account =
        m_accounts ? m_accounts->Account(setting.user, setting.provider) : nullptr;
    m_thread = std::thread([this, running, account, setting, done = std::move(done), alive = m_alive] {
        SignInResult result = running->signIn->Run(setting.provider);
        std::string why = result.failure;
        bool signedIn = result.kind == FailureKind::None;
        // Without an account to keep it, even a completed sign-in is reported as failed.
        if (signedIn && !account) {
            signedIn = false;
            why = "no place to keep the sign-in";
        }
        if (signedIn)
            signedIn = account->Take(result, why);
        const std::string text = signedIn ? StrFormat(Text(TXT_SIGN_IN_DONE).c_str(), setting.user.c_str())
                                          : StrFormat(Text(TXT_SIGN_IN_FAILED).c_str(), setting.user.c_str(),
                                                      why.c_str());
        // The queued call may run after the runner is gone, so it holds the flag itself and not
        // this; once the destructor has cleared the flag, done is skipped.
        m_post([alive, done, signedIn, text] {
            if (*alive && done)
                done(signedIn, text);
        });
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_running == running)
            m_running.reset();
    });
}
