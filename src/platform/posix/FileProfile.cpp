/*
 * Reads and rewrites a settings file without keeping its text between calls: each lookup and each
 * change reads the file anew and parses it through TextOf. The writers of strings, numbers and
 * batches turn values into stored text and meet in Store, which checks the names and passes a
 * change to Rewrite; RemoveSection goes there as well. Rewrite stops at the first step that fails,
 * with the reason in m_error, and replaces the file only as its last step.
 */
#include "platform/posix/FileProfile.h"

#include "base/Cp1251.h"
#include "base/Utf8.h"
#include "platform/posix/PrivateFiles.h"
#include "platform/posix/ProfileText.h"

namespace platform {

namespace {

// Names that would not read back as the same section or key once written.
bool IsStorableName(const std::string& name, const char* forbidden)
{
    if (name.empty() || name.find_first_of(forbidden) != std::string::npos)
        return false;
    // Blanks inside a name pass and those at its ends do not: "my key" can be stored, " key"
    // cannot.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !blank(name.front()) && !blank(name.back()) && name.front() != ';' && name.front() != '#' &&
           name.front() != '[';
}

// The file's text in UTF-8, whichever version wrote it.
ProfileText TextOf(const std::string& bytes)
{
    return ProfileText(IsValidUtf8(bytes) ? bytes : Cp1251ToUtf8(bytes));
}

}  // namespace

std::optional<std::string> FileProfile::Find(const std::string& section, const std::string& key)
{
    std::string bytes;
    FileFailure failure;
    // A file that gives no text looks the same to the caller as an absent key. The failure is
    // dropped here, so GetError still tells of the last write, not of this read.
    if (ReadSmallFile(m_path, MAX_FILE_SIZE, bytes, failure) != SmallFile::Read)
        return std::nullopt;
    return TextOf(bytes).Find(section, key);
}

std::optional<std::string> FileProfile::ReadString(const std::string& section, const std::string& key)
{
    const std::optional<std::string> value = Find(section, key);
    if (!value)
        return std::nullopt;
    return UnescapeProfileValue(*value);
}

std::optional<std::uint32_t> FileProfile::ReadInt(const std::string& section, const std::string& key)
{
    const std::optional<std::string> value = Find(section, key);
    if (!value)
        return std::nullopt;
    // Parsed without unescaping, to match WriteInt, which stores the plain digits.
    return ParseProfileUnsigned(*value);
}

bool FileProfile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    return Store(section, {{key, EscapeProfileValue(ToValidUtf8(value))}});
}

bool FileProfile::WriteInt(const std::string& section, const std::string& key, std::uint32_t value)
{
    return Store(section, {{key, std::to_string(value)}});
}

bool FileProfile::WriteValues(const std::string& section,
                              const std::vector<std::pair<std::string, ProfileValue>>& values)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [key, value] : values) {
        const std::string* text = std::get_if<std::string>(&value);
        entries.emplace_back(key, text != nullptr ? EscapeProfileValue(ToValidUtf8(*text))
                                                  : std::to_string(std::get<std::uint32_t>(value)));
    }
    return Store(section, entries);
}

bool FileProfile::Store(const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries)
{
    m_error.clear();
    // All names are checked before the file is touched, so one bad key refuses the whole batch:
    // given "a" and "b=c", "a" is not written either.
    bool storable = IsStorableName(section, "[]\r\n");
    for (const auto& entry : entries)
        storable = storable && IsStorableName(entry.first, "=\r\n");
    if (!storable) {
        m_error = "cannot write " + m_path + ": the name of a section or key cannot be stored";
        return false;
    }
    return Rewrite([&](ProfileText& text) {
        for (const auto& [key, value] : entries)
            text.Set(section, key, value);
    });
}

bool FileProfile::RemoveSection(const std::string& section)
{
    m_error.clear();
    std::string bytes;
    FileFailure failure;
    const SmallFile found = ReadSmallFile(m_path, MAX_FILE_SIZE, bytes, failure);
    // An oversized or unreadable file does not return here: Rewrite copies the first aside and
    // starts an empty text, and refuses the second with an error.
    if (found == SmallFile::Missing || (found == SmallFile::Read && !TextOf(bytes).Has(section)))
        return true;  // nothing to remove: the file stays as it is
    return Rewrite([&](ProfileText& text) { text.RemoveSection(section); });
}

bool FileProfile::Rewrite(const std::function<void(ProfileText&)>& change)
{
    std::string bytes;
    FileFailure failure;
    const SmallFile found = ReadSmallFile(m_path, MAX_FILE_SIZE, bytes, failure);
    if (found == SmallFile::Unreadable) {
        m_error = failure;  // what cannot be read cannot be kept: leave it alone
        return false;
    }
    ProfileText text = TextOf(bytes);
    // Both checks come before the copy below, so a write they refuse leaves no copy behind.
    if (!MakePrivateFolders(FolderOf(m_path), failure) || !CheckNotMadeReadOnly(m_path, failure)) {
        m_error = failure;
        return false;
    }
    // The copy has to succeed first, because the replacement discards the old bytes. A damaged
    // text is still changed from what was parsed of it; an oversized one starts again from
    // nothing.
    if (found == SmallFile::Oversized || text.IsDamaged()) {
        if (!KeepCopyOfDamagedFile(m_path, m_damagedCopy, failure)) {
            m_error = failure;
            return false;
        }
        if (found == SmallFile::Oversized)
            text = ProfileText();
    }
    change(text);
    if (!ReplaceFileAtomically(m_path, text.ToBytes(), failure)) {
        m_error = failure;
        return false;
    }
    return true;
}

}  // namespace platform
