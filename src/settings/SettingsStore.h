#pragma once
// The settings in the profile: section "Setting", one named value per MailSettings field.
// The main window (LoadSettings, SaveSettings), the settings sheet and the journal
// viewer all go through here, so every reader sees the same keys and defaults.
//
// The password ("pass") is stored protected. A stored text in the protector's form is
// unprotected; any other text is taken as the password itself (one written by hand, or
// stored before protection was used). A protected text that does not open (another
// user or key, a locked keyring, an altered value) gives an empty password: the stored
// text itself is never used as a password. An empty password is stored empty, except
// over a protected text that does not open: that one is kept for when its key is back.
#include <cstdint>
#include <string>

#include "platform/Profile.h"
#include "platform/SecretStore.h"
#include "settings/MailSettings.h"

constexpr char PROFILE_SECTION[] = "Setting";

// The keys, in the order SaveSettings writes them.
constexpr char KEY_SERVER[] = "server";
constexpr char KEY_USER[] = "user";
constexpr char KEY_PASS[] = "pass";
constexpr char KEY_PORT_POP[] = "portPOP";
constexpr char KEY_TIMEOUT[] = "timeout";
constexpr char KEY_SERVER_SMTP[] = "serverSmtp";
constexpr char KEY_PORT_SMTP[] = "portSmtp";
constexpr char KEY_FORWARD[] = "forward";
constexpr char KEY_FORWARD_ADDRESS[] = "forward address";
constexpr char KEY_PAGER[] = "pager";
constexpr char KEY_PAGER_ADDRESS[] = "pager address";
constexpr char KEY_PAGER_ID[] = "pagerid";
constexpr char KEY_SOUND[] = "sound";
constexpr char KEY_COMMAND[] = "command";
constexpr char KEY_SHEDPROG[] = "shedprog";
constexpr char KEY_WRITE_LOG[] = "writelog";
constexpr char KEY_LOG_FILE[] = "log-file";
// The connections' security and the SMTP login, after the first seventeen; their defaults
// (0, empty) keep the plain connections as they always were.
constexpr char KEY_SECURITY_POP[] = "securityPOP";
constexpr char KEY_SECURITY_SMTP[] = "securitySmtp";
constexpr char KEY_FINGERPRINT_POP[] = "fingerprintPOP";
constexpr char KEY_FINGERPRINT_SMTP[] = "fingerprintSmtp";
constexpr char KEY_USER_SMTP[] = "userSmtp";
constexpr char KEY_PASS_SMTP[] = "passSmtp";  // protected exactly like "pass"

// What a missing value reads as: POP3 port 110, a check every 60000 ms, SMTP port 25,
// forwarding and pager off, the journal on at the platform's default path, texts empty.
MailSettings DefaultMailSettings();

// Every setting from the profile, each missing one with its default. "portSmtp" keeps the
// low 16 bits of the stored integer; every other integer is taken whole, unchecked.
MailSettings ReadMailSettings(platform::Profile& profile, platform::SecretProtector& secrets);

// Writes every value, in the order of the keys above, whether changed or not. Write
// failures are not reported: the profile then keeps its previous value. When a password
// ("pass", "passSmtp") cannot be protected, it is not written at all, so it never lands
// in the profile in the clear and the value stored before stays. An empty password
// leaves a stored protected text that does not open as it is.
void WriteMailSettings(platform::Profile& profile, platform::SecretProtector& secrets, const MailSettings& settings);

// Single values for readers that need only them.
std::string ReadStoredPassword(platform::Profile& profile, platform::SecretProtector& secrets);
std::string ReadStoredSmtpPassword(platform::Profile& profile, platform::SecretProtector& secrets);
std::string ReadLogFilePath(platform::Profile& profile);
