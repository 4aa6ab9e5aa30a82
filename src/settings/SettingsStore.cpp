#include "settings/SettingsStore.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

// Runs one of the callables on the member of settings that setting names, by its type.
template <typename Text, typename Number, typename Flag, typename Port>
void Visit(const Setting& setting, MailSettings& settings, Text text, Number number, Flag flag, Port port)
{
    std::visit(
        [&](auto member) {
            using Held = std::remove_reference_t<decltype(settings.*member)>;
            if constexpr (std::is_same_v<Held, std::string>)
                text(settings.*member);
            else if constexpr (std::is_same_v<Held, std::uint32_t>)
                number(settings.*member);
            else if constexpr (std::is_same_v<Held, int>)
                flag(settings.*member);
            else
                port(settings.*member);
        },
        setting.member);
}

std::uint32_t DefaultNumber(const Setting& setting)
{
    const std::uint32_t* number = std::get_if<std::uint32_t>(&setting.fallback);
    return number != nullptr ? *number : 0;
}

}  // namespace

std::string CSettingsStore::DefaultText(const Setting& setting)
{
    if (std::holds_alternative<PlatformJournalPath>(setting.fallback))
        return m_files.DefaultJournalPath();  // on Linux this makes the journal's folder
    const char* const* text = std::get_if<const char*>(&setting.fallback);
    return text != nullptr ? *text : "";
}

MailSettings CSettingsStore::Defaults()
{
    MailSettings settings;
    for (const Setting& setting : SETTINGS)
        Visit(
            setting, settings, [&](std::string& text) { text = DefaultText(setting); },
            [&](std::uint32_t& number) { number = DefaultNumber(setting); },
            [&](int& flag) { flag = static_cast<int>(DefaultNumber(setting)); },
            [&](std::uint16_t& port) { port = static_cast<std::uint16_t>(DefaultNumber(setting)); });
    return settings;
}

std::string CSettingsStore::ReadSecret(const char* key)
{
    const std::string stored = m_profile.ReadStringOr(PROFILE_SECTION, key, "");
    if (!m_secrets.IsProtected(stored))
        return stored;
    return m_secrets.Unprotect(stored).value_or("");
}

bool CSettingsStore::SecretOpens(const char* key)
{
    const std::string stored = m_profile.ReadStringOr(PROFILE_SECTION, key, "");
    return !m_secrets.IsProtected(stored) || m_secrets.Unprotect(stored).has_value();
}

std::string ReadLogFilePath(platform::Profile& profile, platform::Files& files)
{
    const std::optional<std::string> stored = profile.ReadString(PROFILE_SECTION, KEY_LOG_FILE);
    return stored ? *stored : files.DefaultJournalPath();
}

MailSettings CSettingsStore::Read()
{
    MailSettings settings;
    for (const Setting& setting : SETTINGS) {
        const auto number = [&]() {
            return m_profile.ReadIntOr(PROFILE_SECTION, setting.key, DefaultNumber(setting));
        };
        Visit(
            setting, settings,
            [&](std::string& text) {
                if (setting.isProtected) {
                    text = ReadSecret(setting.key);
                    return;
                }
                // The default is looked up only for a missing value.
                const std::optional<std::string> stored = m_profile.ReadString(PROFILE_SECTION, setting.key);
                text = stored ? *stored : DefaultText(setting);
            },
            [&](std::uint32_t& held) { held = number(); },
            [&](int& flag) { flag = static_cast<int>(number()); },
            [&](std::uint16_t& port) { port = static_cast<std::uint16_t>(number()); });  // the low 16 bits
    }
    return settings;
}

void CSettingsStore::Write(const MailSettings& settings)
{
    std::vector<std::pair<std::string, platform::ProfileValue>> values;
    MailSettings held = settings;
    for (const Setting& setting : SETTINGS) {
        const auto number = [&](std::uint32_t value) { values.emplace_back(setting.key, value); };
        Visit(
            setting, held,
            [&](std::string& text) {
                if (!setting.isProtected) {
                    values.emplace_back(setting.key, text);
                } else if (text.empty()) {
                    // A protected password that does not open now (its key away, the
                    // keyring locked, another user) read as empty; writing that empty over
                    // it would lose it for good, also once its key is back. Only a new
                    // password replaces it.
                    const std::optional<std::string> stored = m_profile.ReadString(PROFILE_SECTION, setting.key);
                    if (!stored || !m_secrets.IsProtected(*stored) || m_secrets.Unprotect(*stored))
                        values.emplace_back(setting.key, std::string());
                } else if (const std::optional<std::string> sealed = m_secrets.Protect(text)) {
                    values.emplace_back(setting.key, *sealed);
                }
            },
            [&](std::uint32_t& value) { number(value); }, [&](int& flag) { number(static_cast<std::uint32_t>(flag)); },
            [&](std::uint16_t& port) { number(port); });  // widened without sign: 0..65535
    }
    m_profile.WriteValues(PROFILE_SECTION, values);
}
