#pragma once
// The per-user application profile: named values in sections. Texts are kept byte for
// byte; integers are unsigned 32-bit. Nothing here ever deletes a value or a section.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Profile {
public:
    virtual ~Profile() = default;
    // A missing value, or one of the other kind, is std::nullopt.
    virtual std::optional<std::string> ReadString(const std::string& section, const std::string& key) = 0;
    virtual std::optional<std::uint32_t> ReadInt(const std::string& section, const std::string& key) = 0;
    virtual bool WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual bool WriteInt(const std::string& section, const std::string& key, std::uint32_t value) = 0;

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
