#pragma once
// The per-user application profile: named values in sections. Texts are kept byte for
// byte; integers are unsigned 32-bit. Values are never deleted one by one; a whole
// section goes when the program has no more use for it (a mailbox removed).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// One value to write: a text or an unsigned 32-bit integer.
using ProfileValue = std::variant<std::string, std::uint32_t>;

class Profile {
public:
    virtual ~Profile() = default;
    // A missing value, or one of the other kind, is std::nullopt.
    virtual std::optional<std::string> ReadString(const std::string& section, const std::string& key) = 0;
    virtual std::optional<std::uint32_t> ReadInt(const std::string& section, const std::string& key) = 0;
    virtual bool WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual bool WriteInt(const std::string& section, const std::string& key, std::uint32_t value) = 0;
    // Removes the section with all its values; true also when there was none.
    virtual bool RemoveSection(const std::string& section) = 0;

    // Writes the values of one section in their order, as one change where the store can
    // (a profile kept in a file is replaced once). False when any of them failed.
    virtual bool WriteValues(const std::string& section,
                             const std::vector<std::pair<std::string, ProfileValue>>& values)
    {
        bool written = true;
        for (const auto& [key, value] : values) {
            const std::string* text = std::get_if<std::string>(&value);
            written &= text != nullptr ? WriteString(section, key, *text)
                                       : WriteInt(section, key, std::get<std::uint32_t>(value));
        }
        return written;
    }

    // The stored value, or the default when it is missing. (Not named after the
    // framework calls: windows.h makes those names macros.)
    std::string ReadStringOr(const std::string& section, const std::string& key, const std::string& fallback)
    {
        return ReadString(section, key).value_or(fallback);
    }
    std::uint32_t ReadIntOr(const std::string& section, const std::string& key, std::uint32_t fallback)
    {
        return ReadInt(section, key).value_or(fallback);
    }
};

// The current user's profile of this application under the company name.
std::unique_ptr<Profile> OpenUserProfile(const std::string& company, const std::string& application);

// The application part of the profile's location when the program names none:
// the base name of the running executable, without ".exe".
std::string DefaultApplicationName();

}  // namespace platform
