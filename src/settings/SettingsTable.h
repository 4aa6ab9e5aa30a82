#pragma once
// Every setting in one table: its key in the profile's section "Setting", the member of
// MailSettings that holds it (whose type gives its kind and width), the value a missing
// key reads as, and whether it is stored protected. The store, the settings sheet and
// their tests are driven by it, so a setting is described in this one place.
#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "settings/MailSettings.h"

constexpr char PROFILE_SECTION[] = "Setting";

// Where a setting is held, which also says how it is stored.
using SettingMember = std::variant<std::string MailSettings::*,     // a text, stored byte for byte
                                   std::uint32_t MailSettings::*,   // an unsigned 32-bit integer, whole
                                   int MailSettings::*,             // a flag, the stored integer as it is
                                   std::uint16_t MailSettings::*>;  // the low 16 bits of the stored integer

// The default of the journal's path is the platform's own, looked up only when needed.
struct PlatformJournalPath {};
// What a missing value reads as; std::monostate is none, which no row may have.
using SettingDefault = std::variant<std::monostate, const char*, std::uint32_t, PlatformJournalPath>;

// Shared settings are the program's, in "Setting" alone. A mailbox's own are the first
// mailbox's in "Setting", and every further mailbox has them too, in its section.
enum class SettingScope { Shared, Mailbox };

struct Setting {
    const char* key;
    SettingMember member;
    SettingDefault fallback;
    bool isProtected;  // a password: stored protected, never in the clear
    SettingScope scope = SettingScope::Shared;
};

// In the order a save writes them: the seventeen of the first release, then the
// connections' security and the SMTP login, whose defaults keep plain connections, then
// the tracking of messages by their unique ids (off by default), then the notifications
// (on by default, without senders, which would send TOP commands), then the language
// (the user's by default).
extern const std::array<Setting, 27> SETTINGS;

// The row of key, or nullptr.
const Setting* FindSetting(const std::string& key);

// The settings a check of box runs with: the shared ones, with box's own in place of the
// first mailbox's; none of its mail is forwarded unless box says so.
MailSettings SettingsOfMailbox(const MailSettings& shared, const MailboxSettings& box);

// Further mailboxes live in sections "Mailbox2" to "Mailbox16", with the mailbox rows'
// keys and three of their own.
constexpr int MAX_MAILBOXES = 16;  // the first and fifteen more
std::string MailboxSection(int number);
constexpr char KEY_MAILBOX_NAME[] = "name";
constexpr char KEY_MAILBOX_CHECKED[] = "checked";
constexpr char KEY_MAILBOX_FORWARDED[] = "forwarded";

// The keys the code names on its own.
constexpr char KEY_PASS[] = "pass";
constexpr char KEY_PASS_SMTP[] = "passSmtp";
constexpr char KEY_LOG_FILE[] = "log-file";
constexpr char KEY_LANGUAGE[] = "language";
