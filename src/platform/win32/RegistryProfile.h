#pragma once
// The profile in the registry, under HKEY_CURRENT_USER\<key path>\<section>: texts as
// REG_SZ values, integers as REG_DWORD values. A value of any other type reads as missing.
#include <string>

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
    bool Read(const std::string& section, const std::string& key, unsigned long& type, std::string& data);
    bool Write(const std::string& section, const std::string& key, unsigned long type, const void* data,
               unsigned long size);

    std::string m_keyPath;
};

}  // namespace platform
