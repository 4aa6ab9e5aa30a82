#pragma once
// The settings in the profile: section "Setting", one named value per row of the
// settings table, and a section for each further mailbox with its rows. The main window, the settings sheet and the journal viewer all go
// through here, so every reader sees the same keys and defaults.
//
// A password is stored protected. A stored text in the protector's form is unprotected;
// any other text is taken as the password itself (one written by hand, or stored before
// protection was used). A protected text that does not open (another user or key, a
// locked keyring, an altered value) gives an empty password: the stored text itself is
// never used as a password. An empty password is stored empty, except over a protected
// text that does not open: that one is kept for when its key is back.
#include <string>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/SecretStore.h"
#include "settings/MailSettings.h"
#include "settings/SettingsTable.h"

// The journal's path, for a reader that needs nothing else ("log-file", or the platform's
// default when it is missing).
std::string ReadLogFilePath(platform::Profile& profile, platform::Files& files);
// The setting "language" ("language", or its default when it is missing), for the start of
// the program, which reads it before anything else.
std::uint32_t ReadLanguageSetting(platform::Profile& profile);

class CSettingsStore {
public:
    // files gives the platform's default journal path.
    CSettingsStore(platform::Profile& profile, platform::SecretProtector& secrets, platform::Files& files)
        : m_profile(profile), m_secrets(secrets), m_files(files)
    {
    }

    // What a missing value reads as, for every setting.
    MailSettings Defaults();

    // Every setting from the profile, each missing one (or one stored as the other kind)
    // with its default; integers are taken in their member's width, unchecked.
    MailSettings Read();

    // Writes every value, in the table's order, whether changed or not, at once (a
    // profile kept in a file is replaced once). Write failures are not reported: the
    // profile then keeps its previous values. A password that cannot be protected is
    // not written at all, so it never lands in the profile in the clear.
    void Write(const MailSettings& settings);

    // The further mailboxes, in the order of their sections. A section without a server
    // name is no mailbox (missing, or too damaged to tell): it is skipped, and left alone.
    // A value missing or of the other kind reads as its default, as in Read.
    std::vector<MailboxSettings> ReadMailboxes();
    // A new mailbox: the defaults of a mailbox's settings, checked and forwarded.
    MailboxSettings MailboxDefaults();
    // Stores boxes as the further mailboxes: each in its own section, a new one in the
    // first section unused (its m_strSection is set); a mailbox the profile has that is
    // not among them is removed. Sections that are no mailbox are never touched; a box
    // beyond the last free section is not stored.
    void WriteMailboxes(std::vector<MailboxSettings>& boxes);

    // Single values for readers that need only them.
    // "pass" or "passSmtp", unprotected
    std::string ReadSecret(const char* key, const std::string& section = PROFILE_SECTION);
    template <typename Owner>
    std::string ReadSecret(const SettingKey<Owner, std::string>& key, const std::string& section = PROFILE_SECTION)
    {
        return ReadSecret(key.name, section);
    }
    // False when the stored password is protected and does not open now (its key away,
    // the keyring locked, another user's); true for one that opens, a plain or none.
    bool SecretOpens(const char* key, const std::string& section = PROFILE_SECTION);
    template <typename Owner>
    bool SecretOpens(const SettingKey<Owner, std::string>& key, const std::string& section = PROFILE_SECTION)
    {
        return SecretOpens(key.name, section);
    }
    std::string ReadLogFilePath() { return ::ReadLogFilePath(m_profile, m_files); }

    // Stores a new password of one mailbox's section ("pass") or the shared "passSmtp",
    // protected, and leaves every other value as it is. Failed: protection not at hand
    // (then nothing is written: never the password in the clear), or the write failed.
    enum class SecretWritten { Stored, NotProtected, NotWritten };
    template <typename Owner>
    SecretWritten WriteSecret(const SettingKey<Owner, std::string>& key, const std::string& section,
                              const std::string& plain)
    {
        return WriteSecret(key.name, section, plain);
    }
    SecretWritten WriteSecret(const char* key, const std::string& section, const std::string& plain);

private:
    using Values = std::vector<std::pair<std::string, platform::ProfileValue>>;
    std::string DefaultText(const Setting& setting);
    template <typename Record>
    void FillDefaults(Record& record);
    // The row's value of section into record (MailSettings, or a further mailbox's own),
    // and record's value of the row onto values; a row record lacks is left out.
    template <typename Record>
    void ReadRow(const std::string& section, const Setting& setting, Record& record);
    template <typename Record>
    void AddValue(const std::string& section, const Setting& setting, const Record& record, Values& values);
    // Whether section holds any value a mailbox has.
    bool InUse(const std::string& section);

    platform::Profile& m_profile;
    platform::SecretProtector& m_secrets;
    platform::Files& m_files;
};
