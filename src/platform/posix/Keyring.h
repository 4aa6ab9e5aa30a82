#pragma once
// The desktop's keyring (the Secret Service over D-Bus) as a place for one secret text
// per application. A locked keyring is told apart from one that holds nothing for us.
#include <memory>
#include <string>

namespace platform {

struct KeyringLookup {
    enum class Status {
        Found,        // secret holds the text
        Locked,       // an item is there, but its keyring is locked
        Absent,       // the service answers and holds no item for us
        Unreachable,  // no session bus or no service on it
    };
    Status status = Status::Unreachable;
    std::string secret;
};

class Keyring {
public:
    virtual ~Keyring() = default;
    virtual KeyringLookup Lookup() = 0;
    // Stores the text in the default keyring; false when it is locked, missing or unreachable.
    virtual bool Store(const std::string& secret) = 0;
};

// The Secret Service's item for the company's application. Nothing unlocks
// or prompts: a keyring that is locked stays locked.
std::unique_ptr<Keyring> OpenSecretServiceKeyring(const std::string& company, const std::string& application);

}  // namespace platform
