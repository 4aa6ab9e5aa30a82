#pragma once
// The settings in the profile: section "Setting", one named value per row of the
// settings table. The main window, the settings sheet and the journal viewer all go
// through here, so every reader sees the same keys and defaults.
//
// A password is stored protected. A stored text in the protector's form is unprotected;
// any other text is taken as the password itself (one written by hand, or stored before
// protection was used). A protected text that does not open (another user or key, a
// locked keyring, an altered value) gives an empty password: the stored text itself is
// never used as a password. An empty password is stored empty, except over a protected
// text that does not open: that one is kept for when its key is back.
#include <string>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/SecretStore.h"
#include "settings/MailSettings.h"
#include "settings/SettingsTable.h"

// The journal's path, for a reader that needs nothing else ("log-file", or the platform's
// default when it is missing).
std::string ReadLogFilePath(platform::Profile& profile, platform::Files& files);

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

    // Single values for readers that need only them.
    std::string ReadSecret(const char* key);  // "pass" or "passSmtp", unprotected
    // False when the stored password is protected and does not open now (its key away,
    // the keyring locked, another user's); true for one that opens, a plain or none.
    bool SecretOpens(const char* key);
    std::string ReadLogFilePath() { return ::ReadLogFilePath(m_profile, m_files); }

private:
    std::string DefaultText(const Setting& setting);

    platform::Profile& m_profile;
    platform::SecretProtector& m_secrets;
    platform::Files& m_files;
};
