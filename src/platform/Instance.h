#pragma once
// One running program per user: the first start holds a lock for as long as it runs, and
// a second start of the same program for the same user finds it held. The second can then
// ask the first to bring its settings up, over a channel that only the same user reaches
// and that carries that one request.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class InstanceLock {
public:
    virtual ~InstanceLock() = default;

    // From now on each request of a later start (AskRunningInstanceForSettings) calls
    // request, on a thread of the lock's own; nullptr stops that. Once this returns, no
    // call of the request it replaces runs any more. A lock that holds nothing never calls.
    virtual void ListenForSettingsRequests(std::function<void()> request) { (void)request; }
};

// The lock of application (the program's name) for the current user, or nullptr when
// another instance holds it: a named mutex of the user's session on Windows, a lock on a
// file in $XDG_RUNTIME_DIR (or the user's state folder) on Linux. Where no lock can be
// made at all, the program runs all the same, with a lock that holds nothing.
std::unique_ptr<InstanceLock> ClaimInstance(const std::string& application);

// Asks the running instance of application, of the current user alone, to bring its
// settings up: a named event of the user's session on Windows, a socket beside the lock
// on Linux (its peer checked to be the user's own). False when none could be asked; it
// never waits for the running one.
bool AskRunningInstanceForSettings(const std::string& application);

}  // namespace platform
