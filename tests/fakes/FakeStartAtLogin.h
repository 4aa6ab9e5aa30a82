#pragma once
// Start at login as a value in memory, with the calls that changed it and a failure to
// give on the next change.
#include <string>
#include <vector>

#include "platform/StartAtLogin.h"

class FakeStartAtLogin final : public platform::StartAtLogin {
public:
    bool IsEnabled() override
    {
        ++reads;
        return enabled;
    }
    bool SetEnabled(bool enable, std::string& why) override
    {
        changes.push_back(enable);
        if (!failure.empty()) {
            why = failure;
            return false;
        }
        enabled = enable;
        return true;
    }

    bool enabled = false;
    int reads = 0;
    std::vector<bool> changes;
    std::string failure;  // Windows-1251; empty: changes succeed
};
