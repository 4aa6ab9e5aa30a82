#pragma once
// An in-memory profile. Each value keeps its kind (text or integer), so reading a value
// as the other kind finds nothing, as with the registry. Writes are logged in order.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Profile.h"

class FakeProfile final : public platform::Profile {
public:
    using Value = std::variant<std::string, std::uint32_t>;
    using Key = std::pair<std::string, std::string>;  // section, name

    std::optional<std::string> ReadString(const std::string& section, const std::string& key) override;
    std::optional<std::uint32_t> ReadInt(const std::string& section, const std::string& key) override;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) override;
    bool WriteInt(const std::string& section, const std::string& key, std::uint32_t value) override;
    bool RemoveSection(const std::string& section) override;
    bool WriteValues(const std::string& section,
                     const std::vector<std::pair<std::string, platform::ProfileValue>>& values) override
    {
        ++batches;
        return Profile::WriteValues(section, values);
    }

    std::map<Key, Value> values;
    std::vector<std::string> writtenKeys;  // the names written, in order
    int batches = 0;                       // calls of WriteValues
    bool failWrites = false;               // writes then change nothing and return false
};
