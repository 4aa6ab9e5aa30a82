#pragma once
// The profile as one file of the user (ProfileText.h gives its format). Every read takes
// the file as it stands now; every write replaces the file as a whole, keeping all the
// other sections and keys. A damaged file is copied aside before it is first rewritten.
// A file that is missing, too large or unreadable reads as empty.
//
// The file is UTF-8. One that is not UTF-8 as a whole was written by an earlier version,
// in Windows-1251: it is read in that code page, and the next write stores it in UTF-8.
// The choice is made for the whole file, as such a version wrote the whole file in one
// code page: its non-ASCII letters tell its code page far more surely than the few
// bytes of one value can (a short Windows-1251 text may happen to be valid UTF-8).
#include <functional>
#include <string>

#include "platform/Profile.h"

namespace platform {

class ProfileText;

class FileProfile final : public Profile {
public:
    // Larger files are not taken for a profile: they read as empty and are copied aside
    // before a write starts a new one.
    static constexpr std::size_t MAX_FILE_SIZE = 1 << 20;

    explicit FileProfile(std::string path) : m_path(std::move(path)) {}

    std::optional<std::string> ReadString(const std::string& section, const std::string& key) override;
    std::optional<std::uint32_t> ReadInt(const std::string& section, const std::string& key) override;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) override;
    bool WriteInt(const std::string& section, const std::string& key, std::uint32_t value) override;
    bool WriteValues(const std::string& section,
                     const std::vector<std::pair<std::string, ProfileValue>>& values) override;
    bool RemoveSection(const std::string& section) override;

    const std::string& Path() const { return m_path; }
    // Why the last write failed (no value is ever part of it); empty after a success.
    const std::string& GetError() const { return m_error; }
    // Where the last damaged file was copied to, empty when none was.
    const std::string& DamagedCopy() const { return m_damagedCopy; }

private:
    std::optional<std::string> Find(const std::string& section, const std::string& key);
    // Sets each key of section to its stored (escaped) value and replaces the file once.
    bool Store(const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries);
    // Reads the file, lets change alter its text and replaces the file once.
    bool Rewrite(const std::function<void(ProfileText&)>& change);

    std::string m_path;
    std::string m_error;
    std::string m_damagedCopy;
};

// The file of the user's profile of application under company (what OpenUserProfile
// opens): $XDG_CONFIG_HOME/<company>/<application>.conf.
std::string UserProfilePath(const std::string& company, const std::string& application);

}  // namespace platform
