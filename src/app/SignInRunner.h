#pragma once
// The sign-ins that the settings pages' "Войти…" starts: each on a thread of its own (the
// user may take minutes in the browser), one at a time (a new one cancels the one before),
// its tokens handed to the account's keeper, and its end told on the UI thread. Exit
// cancels a sign-in still waiting and waits for it to end.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "check/CancelSet.h"
#include "check/SignInSettings.h"
#include "oauth/Account.h"
#include "oauth/SignIn.h"

class CSignInRunner {
public:
    using Post = std::function<void(std::function<void()>)>;
    // What a sign-in's end says: signed in or not, and the text to show.
    using Done = std::function<void(bool signedIn, const std::string& text)>;

    CSignInRunner(SignInServices services, std::shared_ptr<COAuthAccounts> accounts, Post post);
    ~CSignInRunner();
    CSignInRunner(const CSignInRunner&) = delete;
    CSignInRunner& operator=(const CSignInRunner&) = delete;

    // The program's own sign-in of setting's account; done is told on the UI thread (not
    // after the runner is gone).
    void Start(const SignInSetting& setting, Done done);
    // Ends a sign-in that waits, at once; its done is still told.
    void Cancel();

private:
    struct Running;
    void Finish();

    SignInServices m_services;
    std::shared_ptr<COAuthAccounts> m_accounts;
    Post m_post;
    std::mutex m_mutex;
    std::shared_ptr<Running> m_running;
    std::thread m_thread;
    std::shared_ptr<bool> m_alive;  // false once the runner is gone: late reports are dropped
};
