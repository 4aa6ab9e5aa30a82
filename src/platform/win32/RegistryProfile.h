#pragma once
// The profile in the registry, under HKEY_CURRENT_USER\<key path>\<section>: texts as
// REG_SZ values, integers as REG_DWORD values. A value of any other type reads as missing.
//
// Texts are read and written through the wide calls, in the UTF-16 the registry keeps:
// a value an earlier version stored through the ANSI calls under code page 1251 reads
// the same, every character it could store is stored as it stored it, and any other
// character can be stored at all.
#include <string>
#include <vector>

#include "platform/Profile.h"

namespace platform {

class RegistryProfile final : public Profile {
public:
    // keyPath below HKEY_CURRENT_USER, e.g. "Software\\Ferrowind\\quillbox".
    explicit RegistryProfile(std::string keyPath) : m_keyPath(std::move(keyPath)) {}

    std::optional<std::string> ReadString(const std::string& section, const std::string& key) override;
    std::optional<std::uint32_t> ReadInt(const std::string& section, const std::string& key) override;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) override;
    bool WriteInt(const std::string& section, const std::string& key, std::uint32_t value) override;
    bool RemoveSection(const std::string& section) override;

    const std::string& KeyPath() const { return m_keyPath; }

private:
    bool Read(const std::string& section, const std::string& key, unsigned long& type,
              std::vector<unsigned char>& data);
    bool Write(const std::string& section, const std::string& key, unsigned long type, const void* data,
               unsigned long size);

    std::string m_keyPath;
};

}  // namespace platform
