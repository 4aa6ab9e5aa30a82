/*
 * Keeps profile values in the registry, one key per section below m_keyPath. The typed readers and
 * writers all go through Read and Write, which open the section's key for that single call and
 * close it on return. The readers accept a value only with the exact registry type that the
 * matching writer stores. The last two functions choose the key path and the program's default
 * name.
 */
#include "platform/win32/RegistryProfile.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/RegistryKey.h"

namespace platform {

// On success data holds exactly the stored bytes, terminator included if there is one. On failure
// type is unchanged, but data may have been overwritten.
bool RegistryProfile::Read(const std::string& section, const std::string& key, unsigned long& type, std::string& data)
{
    OpenKey opened;
    const std::string path = m_keyPath + "\\" + section;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, opened.Out()) != ERROR_SUCCESS)
        return false;
    // The value may grow between asking its size and reading it: ask again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        DWORD valueType = 0;
        if (::RegQueryValueExA(opened.Get(), key.c_str(), nullptr, &valueType, nullptr, &size) != ERROR_SUCCESS)
            return false;
        // "abc" stored with its NUL has size 4: the buffer gets 5 bytes, got comes back as 4, and
        // data is cut to 4.
        data.assign(size + 1, '\0');  // room for a terminator the value may lack
        DWORD got = size + 1;
        const LONG result = ::RegQueryValueExA(opened.Get(), key.c_str(), nullptr, &valueType,
                                               reinterpret_cast<BYTE*>(&data[0]), &got);
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS)
            return false;
        data.resize(got);
        type = valueType;
        return true;
    }
    // The value outgrew the buffer on all four attempts; the caller sees it as missing.
    return false;
}

std::optional<std::string> RegistryProfile::ReadString(const std::string& section, const std::string& key)
{
    unsigned long type = 0;
    std::string data;
    if (!Read(section, key, type, data) || type != REG_SZ)
        return std::nullopt;
    // The text ends at its first NUL, whether or not the value holds one.
    const std::size_t end = data.find('\0');
    if (end != std::string::npos)
        data.resize(end);
    return data;
}

std::optional<std::uint32_t> RegistryProfile::ReadInt(const std::string& section, const std::string& key)
{
    unsigned long type = 0;
    std::string data;
    // The size check guards the memcpy below, since the registry does not force a REG_DWORD value
    // to be four bytes long.
    if (!Read(section, key, type, data) || type != REG_DWORD || data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    return static_cast<std::uint32_t>(value);
}

bool RegistryProfile::Write(const std::string& section, const std::string& key, unsigned long type, const void* data,
                            unsigned long size)
{
    OpenKey created;
    const std::string path = m_keyPath + "\\" + section;
    // Creates the section's key, and missing keys above it, or opens the existing one, so a first
    // write needs no setup.
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                          created.Out(), nullptr) != ERROR_SUCCESS)
        return false;
    return ::RegSetValueExA(created.Get(), key.c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool RegistryProfile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // A REG_SZ text cannot hold a NUL: what follows one is not stored.
    const std::string text = value.substr(0, value.find('\0'));
    // The size counts the terminating NUL, as REG_SZ expects: "abc" is written as 4 bytes.
    return Write(section, key, REG_SZ, text.c_str(), static_cast<unsigned long>(text.size() + 1));
}

bool RegistryProfile::WriteInt(const std::string& section, const std::string& key, std::uint32_t value)
{
    const DWORD dword = value;
    return Write(section, key, REG_DWORD, &dword, sizeof dword);
}

bool RegistryProfile::RemoveSection(const std::string& section)
{
    // A section's key holds values only, so the key itself goes.
    const std::string path = m_keyPath + "\\" + section;
    const LONG result = ::RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
    // A section that was never there counts as removed, so a repeated call succeeds too.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

std::unique_ptr<Profile> OpenUserProfile(const std::string& company, const std::string& application)
{
    return std::make_unique<RegistryProfile>("Software\\" + company + "\\" + application);
}

std::string DefaultApplicationName()
{
    char path[MAX_PATH + 1] = {};
    // On failure the length is 0, the name stays empty, and the fallback at the end applies.
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length);
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // The comparison ignores case, so "Mail.EXE" gives "Mail"; a file named just ".exe" keeps its
    // name.
    if (name.size() > 4 && ::lstrcmpiA(name.c_str() + name.size() - 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name.empty() ? "quillbox" : name;
}

}  // namespace platform
