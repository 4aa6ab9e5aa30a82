/*
 * Keeps the values in one map by section and name, where the last write decides both the value and
 * its kind. A read needs the entry to exist and to hold the kind asked for. Writes and removals
 * look at failWrites each time, so a test can turn failure on midway.
 */
#include "fakes/FakeProfile.h"

#include <iterator>

std::optional<std::string> FakeProfile::ReadString(const std::string& section, const std::string& key)
{
    const auto found = values.find({section, key});
    if (found == values.end() || !std::holds_alternative<std::string>(found->second))
        return std::nullopt;
    return std::get<std::string>(found->second);
}

std::optional<std::uint32_t> FakeProfile::ReadInt(const std::string& section, const std::string& key)
{
    const auto found = values.find({section, key});
    if (found == values.end() || !std::holds_alternative<std::uint32_t>(found->second))
        return std::nullopt;
    return std::get<std::uint32_t>(found->second);
}

bool FakeProfile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // Logged before the failure check, so writtenKeys lists failed attempts too.
    writtenKeys.push_back(key);
    if (failWrites)
        return false;
    values[{section, key}] = value;
    return true;
}

bool FakeProfile::WriteInt(const std::string& section, const std::string& key, std::uint32_t value)
{
    writtenKeys.push_back(key);
    if (failWrites)
        return false;
    values[{section, key}] = value;
    return true;
}

bool FakeProfile::RemoveSection(const std::string& section)
{
    if (failWrites)
        return false;
    // erase returns the next entry, which keeps the walk valid; removing an absent section
    // succeeds.
    for (auto it = values.begin(); it != values.end();)
        it = it->first.first == section ? values.erase(it) : std::next(it);
    return true;
}
