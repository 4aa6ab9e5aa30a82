#include "settings/SettingsStore.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/Cp1251.h"

namespace {

// Runs one of the callables on the member of record that setting names, by its type;
// nothing when record lacks it.
template <typename Record, typename Text, typename Number, typename Flag, typename Port>
void Visit(const Setting& setting, Record& record, Text text, Number number, Flag flag, Port port)
{
    UseMember(setting, record, [&](auto& held) {
        using Held = std::remove_cv_t<std::remove_reference_t<decltype(held)>>;
        if constexpr (std::is_same_v<Held, std::string>)
            text(held);
        else if constexpr (std::is_same_v<Held, std::uint32_t>)
            number(held);
        else if constexpr (std::is_same_v<Held, int>)
            flag(held);
        else
            port(held);
    });
}

// Flags and ports keep their defaults as std::uint32_t too, and the callers cast the result to the
// member's type. A fallback of another kind gives 0.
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
    // A row whose fallback is neither the journal path nor a text, such as a number, gives an
    // empty text.
    const char* const* text = std::get_if<const char*>(&setting.fallback);
    return text != nullptr ? *text : "";
}

template <typename Record>
void CSettingsStore::FillDefaults(Record& record)
{
    for (const Setting& setting : SETTINGS)
        Visit(
            setting, record, [&](std::string& text) { text = DefaultText(setting); },
            [&](std::uint32_t& number) { number = DefaultNumber(setting); },
            [&](int& flag) { flag = static_cast<int>(DefaultNumber(setting)); },
            [&](std::uint16_t& port) { port = static_cast<std::uint16_t>(DefaultNumber(setting)); });
}

MailSettings CSettingsStore::Defaults()
{
    MailSettings settings;
    FillDefaults(settings);
    return settings;
}

std::string CSettingsStore::ReadSecret(const char* key, const std::string& section)
{
    const std::string stored = m_profile.ReadStringOr(section, key, "");
    if (!m_secrets.IsProtected(stored))
        return stored;
    // What an earlier version protected is in Windows-1251: the same password in UTF-8.
    return ToValidUtf8(m_secrets.Unprotect(stored).value_or(""));
}

// ReadSecret gives an empty text both for an empty password and for one that does not open; this
// tells the two apart.
bool CSettingsStore::SecretOpens(const char* key, const std::string& section)
{
    const std::string stored = m_profile.ReadStringOr(section, key, "");
    return !m_secrets.IsProtected(stored) || m_secrets.Unprotect(stored).has_value();
}

CSettingsStore::SecretWritten CSettingsStore::WriteSecret(const char* key, const std::string& section,
                                                         const std::string& plain)
{
    const std::optional<std::string> sealed = m_secrets.Protect(plain);
    if (!sealed)
        return SecretWritten::NotProtected;
    return m_profile.WriteString(section, key, *sealed) ? SecretWritten::Stored : SecretWritten::NotWritten;
}

std::string ReadLogFilePath(platform::Profile& profile, platform::Files& files)
{
    const std::optional<std::string> stored = profile.ReadString(PROFILE_SECTION, KEY_LOG_FILE.name);
    return stored ? *stored : files.DefaultJournalPath();
}

std::uint32_t ReadLanguageSetting(platform::Profile& profile)
{
    return profile.ReadIntOr(PROFILE_SECTION, KEY_LANGUAGE.name, DefaultNumber(*FindSetting(KEY_LANGUAGE.name)));
}

template <typename Record>
void CSettingsStore::ReadRow(const std::string& section, const Setting& setting, Record& record)
{
    const auto number = [&]() { return m_profile.ReadIntOr(section, setting.key, DefaultNumber(setting)); };
    Visit(
        setting, record,
        [&](std::string& text) {
            if (setting.isProtected) {
                text = ReadSecret(setting.key, section);
                return;
            }
            // The default is looked up only for a missing value.
            const std::optional<std::string> stored = m_profile.ReadString(section, setting.key);
            text = stored ? *stored : DefaultText(setting);
        },
        [&](std::uint32_t& held) { held = number(); },
        [&](int& flag) { flag = static_cast<int>(number()); },
        [&](std::uint16_t& port) { port = static_cast<std::uint16_t>(number()); });  // the low 16 bits
}

template <typename Record>
void CSettingsStore::AddValue(const std::string& section, const Setting& setting, const Record& record,
                              Values& values)
{
    const auto number = [&](std::uint32_t value) { values.emplace_back(setting.key, value); };
    Visit(
        setting, record,
        [&](const std::string& text) {
            if (!setting.isProtected) {
                values.emplace_back(setting.key, text);
            } else if (text.empty()) {
                // A protected password that does not open now (its key away, the keyring
                // locked, another user) read as empty; writing that empty over it would
                // lose it for good, also once its key is back. Only a new password
                // replaces it.
                const std::optional<std::string> stored = m_profile.ReadString(section, setting.key);
                if (!stored || !m_secrets.IsProtected(*stored) || m_secrets.Unprotect(*stored))
                    values.emplace_back(setting.key, std::string());
            } else if (const std::optional<std::string> sealed = m_secrets.Protect(text)) {
                values.emplace_back(setting.key, *sealed);
            }
        },
        [&](std::uint32_t value) { number(value); }, [&](int flag) { number(static_cast<std::uint32_t>(flag)); },
        [&](std::uint16_t port) { number(port); });  // widened without sign: 0..65535
}

MailSettings CSettingsStore::Read()
{
    MailSettings settings;
    for (const Setting& setting : SETTINGS)
        ReadRow(PROFILE_SECTION, setting, settings);
    return settings;
}

void CSettingsStore::Write(const MailSettings& settings)
{
    Values values;
    for (const Setting& setting : SETTINGS)
        AddValue(PROFILE_SECTION, setting, settings, values);
    m_profile.WriteValues(PROFILE_SECTION, values);
}

MailboxSettings CSettingsStore::MailboxDefaults()
{
    MailboxSettings box;
    FillDefaults(box);
    box.m_bChecked = 1;
    box.m_bForwarded = 1;
    return box;
}

std::vector<MailboxSettings> CSettingsStore::ReadMailboxes()
{
    std::vector<MailboxSettings> boxes;
    const MailboxSettings defaults = MailboxDefaults();
    for (int number = 2; number <= MAX_MAILBOXES; ++number) {
        const std::string section = MailboxSection(number);
        if (!m_profile.ReadString(section, KEY_SERVER.name))
            continue;
        MailboxSettings box = defaults;
        box.m_strSection = section;
        for (const Setting& setting : SETTINGS)
            ReadRow(section, setting, box);
        box.m_strName = m_profile.ReadStringOr(section, KEY_MAILBOX_NAME, "");
        box.m_bChecked = static_cast<int>(m_profile.ReadIntOr(section, KEY_MAILBOX_CHECKED, 1));
        box.m_bForwarded = static_cast<int>(m_profile.ReadIntOr(section, KEY_MAILBOX_FORWARDED, 1));
        box.m_nOwnSound = m_profile.ReadIntOr(section, KEY_MAILBOX_OWN_SOUND, AS_FOR_ALL_MAILBOXES);
        box.m_strOwnSound = m_profile.ReadStringOr(section, KEY_MAILBOX_SOUND, "");
        box.m_nOwnShedprog = m_profile.ReadIntOr(section, KEY_MAILBOX_OWN_SHEDPROG, AS_FOR_ALL_MAILBOXES);
        box.m_strOwnShedprog = m_profile.ReadStringOr(section, KEY_MAILBOX_SHEDPROG, "");
        box.m_nOwnNotify = m_profile.ReadIntOr(section, KEY_MAILBOX_OWN_NOTIFY, AS_FOR_ALL_MAILBOXES);
        boxes.push_back(std::move(box));
    }
    return boxes;
}

bool CSettingsStore::InUse(const std::string& section)
{
    const auto found = [&](const char* key) {
        return m_profile.ReadString(section, key).has_value() || m_profile.ReadInt(section, key).has_value();
    };
    for (const Setting& setting : SETTINGS)
        if (ScopeOf(setting) == SettingScope::Mailbox && found(setting.key))
            return true;
    for (const char* key : {KEY_MAILBOX_NAME, KEY_MAILBOX_CHECKED, KEY_MAILBOX_FORWARDED, KEY_MAILBOX_OWN_SOUND,
                            KEY_MAILBOX_SOUND, KEY_MAILBOX_OWN_SHEDPROG, KEY_MAILBOX_SHEDPROG, KEY_MAILBOX_OWN_NOTIFY})
        if (found(key))
            return true;
    return false;
}

void CSettingsStore::WriteMailboxes(std::vector<MailboxSettings>& boxes)
{
    const auto kept = [&](const std::string& section) {
        for (const MailboxSettings& box : boxes)
            if (box.m_strSection == section)
                return true;
        return false;
    };
    for (const MailboxSettings& stored : ReadMailboxes())
        if (!kept(stored.m_strSection))
            m_profile.RemoveSection(stored.m_strSection);
    int next = 2;
    for (MailboxSettings& box : boxes) {
        while (box.m_strSection.empty() && next <= MAX_MAILBOXES) {
            const std::string section = MailboxSection(next++);
            if (!kept(section) && !InUse(section))
                box.m_strSection = section;
        }
        if (box.m_strSection.empty())
            continue;  // no section left for it
        Values values;
        for (const Setting& setting : SETTINGS)
            AddValue(box.m_strSection, setting, box, values);
        values.emplace_back(KEY_MAILBOX_NAME, box.m_strName);
        values.emplace_back(KEY_MAILBOX_CHECKED, static_cast<std::uint32_t>(box.m_bChecked));
        values.emplace_back(KEY_MAILBOX_FORWARDED, static_cast<std::uint32_t>(box.m_bForwarded));
        values.emplace_back(KEY_MAILBOX_OWN_SOUND, box.m_nOwnSound);
        values.emplace_back(KEY_MAILBOX_SOUND, box.m_strOwnSound);
        values.emplace_back(KEY_MAILBOX_OWN_SHEDPROG, box.m_nOwnShedprog);
        values.emplace_back(KEY_MAILBOX_SHEDPROG, box.m_strOwnShedprog);
        values.emplace_back(KEY_MAILBOX_OWN_NOTIFY, box.m_nOwnNotify);
        m_profile.WriteValues(box.m_strSection, values);
    }
}
