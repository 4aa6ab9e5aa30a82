#pragma once
// A keyring in memory in any of the states the Secret Service can be in; it counts
// what it was asked.
#include "platform/posix/Keyring.h"

class FakeKeyring final : public platform::Keyring {
public:
    using Status = platform::KeyringLookup::Status;

    struct State {
        Status status = Status::Absent;
        std::string secret;
        bool takesStores = true;  // false: a store fails, as in a fresh home never unlocked
        int lookups = 0;
        int stores = 0;
    };

    explicit FakeKeyring(State& state) : m_state(state) {}

    platform::KeyringLookup Lookup() override
    {
        ++m_state.lookups;
        platform::KeyringLookup result;
        result.status = m_state.status;
        if (m_state.status == Status::Found)
            result.secret = m_state.secret;
        return result;
    }

    bool Store(const std::string& secret) override
    {
        ++m_state.stores;
        if (!m_state.takesStores || m_state.status == Status::Locked || m_state.status == Status::Unreachable)
            return false;
        m_state.status = Status::Found;
        m_state.secret = secret;
        return true;
    }

private:
    State& m_state;
};
