#include "platform/win32/RegistryProfile.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/win32/RegistryKey.h"
#include "platform/win32/WideText.h"

namespace platform {

bool RegistryProfile::Read(const std::string& section, const std::string& key, unsigned long& type,
                           std::vector<unsigned char>& data)
{
    OpenKey opened;
    const std::wstring path = Wide(m_keyPath + "\\" + section);
    const std::wstring name = Wide(key);
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, opened.Out()) != ERROR_SUCCESS)
        return false;
    // The value may grow between asking its size and reading it: ask again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        DWORD valueType = 0;
        if (::RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &valueType, nullptr, &size) != ERROR_SUCCESS)
            return false;
        data.assign(size + sizeof(wchar_t), 0);  // room for a terminator the value may lack
        DWORD got = size + sizeof(wchar_t);
        const LONG result = ::RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &valueType, data.data(), &got);
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS)
            return false;
        data.resize(got);
        type = valueType;
        return true;
    }
    return false;
}

std::optional<std::string> RegistryProfile::ReadString(const std::string& section, const std::string& key)
{
    unsigned long type = 0;
    std::vector<unsigned char> data;
    if (!Read(section, key, type, data) || type != REG_SZ)
        return std::nullopt;
    // UTF-16 that ends at its first NUL, whether or not the value holds one; an odd last
    // byte is no character.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(&text[0], data.data(), text.size() * sizeof(wchar_t));
    const std::size_t end = text.find(L'\0');
    if (end != std::wstring::npos)
        text.resize(end);
    return Utf8Of(text);
}

std::optional<std::uint32_t> RegistryProfile::ReadInt(const std::string& section, const std::string& key)
{
    unsigned long type = 0;
    std::vector<unsigned char> data;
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
    const std::wstring path = Wide(m_keyPath + "\\" + section);
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                          created.Out(), nullptr) != ERROR_SUCCESS)
        return false;
    return ::RegSetValueExW(created.Get(), Wide(key).c_str(), 0, type, static_cast<const BYTE*>(data), size) ==
           ERROR_SUCCESS;
}

bool RegistryProfile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // A REG_SZ text cannot hold a NUL: what follows one is not stored.
    const std::wstring text = Wide(value.substr(0, value.find('\0')));
    return Write(section, key, REG_SZ, text.c_str(), static_cast<unsigned long>((text.size() + 1) * sizeof(wchar_t)));
}

bool RegistryProfile::WriteInt(const std::string& section, const std::string& key, std::uint32_t value)
{
    const DWORD dword = value;
    return Write(section, key, REG_DWORD, &dword, sizeof dword);
}

bool RegistryProfile::RemoveSection(const std::string& section)
{
    // A section's key holds values only, so the key itself goes.
    const LONG result = ::RegDeleteKeyW(HKEY_CURRENT_USER, Wide(m_keyPath + "\\" + section).c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

std::unique_ptr<Profile> OpenUserProfile(const std::string& company, const std::string& application)
{
    return std::make_unique<RegistryProfile>("Software\\" + company + "\\" + application);
}

std::string DefaultApplicationName()
{
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    for (;;) {
        length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size())
            break;
        path.resize(path.size() * 2);  // cut short: ask again with more room
    }
    std::wstring name(path.data(), length);
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    if (name.size() > 4 && ::lstrcmpiW(name.c_str() + name.size() - 4, L".exe") == 0)
        name.resize(name.size() - 4);
    return name.empty() ? "quillbox" : Utf8Of(name);
}

}  // namespace platform
