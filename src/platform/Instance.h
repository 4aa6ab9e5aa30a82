#pragma once
// One running program per user: the first start holds a lock for as long as it runs, and
// a second start of the same program for the same user finds it held.
#include <memory>
#include <string>

namespace platform {

class InstanceLock {
public:
    virtual ~InstanceLock() = default;
};

// The lock of application (the program's name) for the current user, or nullptr when
// another instance holds it: a named mutex of the user's session on Windows, a lock on a
// file in $XDG_RUNTIME_DIR (or the user's state folder) on Linux. Where no lock can be
// made at all, the program runs all the same, with a lock that holds nothing.
std::unique_ptr<InstanceLock> ClaimInstance(const std::string& application);

}  // namespace platform
