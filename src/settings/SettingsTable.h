#pragma once
// Every setting in one table. Its key constant (KEY_SERVER, ...) names the profile key and
// the member that holds it; the member's type gives its kind and width, and the struct it
// belongs to its scope: a SharedSettings member is the program's, in section "Setting"
// alone; a MailboxSettings member is every mailbox's own, the first mailbox's in "Setting"
// and each further one's in its section. The row adds the value a missing key reads as,
// whether it is stored protected, and the values the settings sheet lets the user enter.
// The store, the sheet's pages (which bind their controls through the same constants) and
// their tests are driven by it, so a setting is described here once.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "settings/MailSettings.h"

// A setting's profile key with the member that holds it.
template <typename Owner, typename Value>
struct SettingKey {
    const char* name;
    Value Owner::*member;
};

inline constexpr SettingKey<MailboxSettings, std::string> KEY_SERVER{"server", &MailboxSettings::m_strServer};
inline constexpr SettingKey<MailboxSettings, std::string> KEY_USER{"user", &MailboxSettings::m_strUser};
inline constexpr SettingKey<MailboxSettings, std::string> KEY_PASS{"pass", &MailboxSettings::m_strPass};
inline constexpr SettingKey<MailboxSettings, std::uint32_t> KEY_PORT_POP{"portPOP", &MailboxSettings::m_nPortPOP};
inline constexpr SettingKey<MailboxSettings, std::uint32_t> KEY_TIMEOUT{"timeout", &MailboxSettings::m_nTimeout};
inline constexpr SettingKey<SharedSettings, std::string> KEY_SERVER_SMTP{"serverSmtp", &SharedSettings::m_strServerSmtp};
inline constexpr SettingKey<SharedSettings, std::uint16_t> KEY_PORT_SMTP{"portSmtp", &SharedSettings::m_nPortSmtp};
inline constexpr SettingKey<SharedSettings, int> KEY_FORWARD{"forward", &SharedSettings::m_bForward};
inline constexpr SettingKey<SharedSettings, std::string> KEY_FORWARD_ADDRESS{"forward address",
                                                                             &SharedSettings::m_strForwardAddress};
inline constexpr SettingKey<SharedSettings, int> KEY_PAGER{"pager", &SharedSettings::m_bPager};
inline constexpr SettingKey<SharedSettings, std::string> KEY_PAGER_ADDRESS{"pager address",
                                                                           &SharedSettings::m_strPagerAddress};
inline constexpr SettingKey<SharedSettings, std::string> KEY_PAGER_ID{"pagerid", &SharedSettings::m_strPagerId};
inline constexpr SettingKey<SharedSettings, std::string> KEY_SOUND{"sound", &SharedSettings::m_strSound};
inline constexpr SettingKey<SharedSettings, std::string> KEY_COMMAND{"command", &SharedSettings::m_strCommand};
inline constexpr SettingKey<SharedSettings, std::string> KEY_SHEDPROG{"shedprog", &SharedSettings::m_strShedprog};
inline constexpr SettingKey<SharedSettings, int> KEY_WRITELOG{"writelog", &SharedSettings::m_bWriteLog};
inline constexpr SettingKey<SharedSettings, std::string> KEY_LOG_FILE{"log-file", &SharedSettings::m_strLogFile};
inline constexpr SettingKey<MailboxSettings, std::uint32_t> KEY_SECURITY_POP{"securityPOP",
                                                                             &MailboxSettings::m_nSecurityPOP};
inline constexpr SettingKey<SharedSettings, std::uint32_t> KEY_SECURITY_SMTP{"securitySmtp",
                                                                             &SharedSettings::m_nSecuritySmtp};
inline constexpr SettingKey<MailboxSettings, std::string> KEY_FINGERPRINT_POP{"fingerprintPOP",
                                                                              &MailboxSettings::m_strFingerprintPOP};
inline constexpr SettingKey<SharedSettings, std::string> KEY_FINGERPRINT_SMTP{"fingerprintSmtp",
                                                                              &SharedSettings::m_strFingerprintSmtp};
inline constexpr SettingKey<SharedSettings, std::string> KEY_USER_SMTP{"userSmtp", &SharedSettings::m_strUserSmtp};
inline constexpr SettingKey<SharedSettings, std::string> KEY_PASS_SMTP{"passSmtp", &SharedSettings::m_strPassSmtp};
inline constexpr SettingKey<MailboxSettings, int> KEY_UIDL{"uidl", &MailboxSettings::m_bUidl};
inline constexpr SettingKey<SharedSettings, int> KEY_NOTIFY_NEW_MAIL{"notify", &SharedSettings::m_bNotify};
inline constexpr SettingKey<SharedSettings, int> KEY_NOTIFY_SENDERS{"notify senders",
                                                                    &SharedSettings::m_bNotifySenders};
inline constexpr SettingKey<SharedSettings, std::uint32_t> KEY_LANGUAGE{"language", &SharedSettings::m_nLanguage};
inline constexpr SettingKey<MailboxSettings, std::uint32_t> KEY_SIGN_IN_POP{"signInPOP", &MailboxSettings::m_nSignInPOP};
inline constexpr SettingKey<MailboxSettings, std::string> KEY_TOKEN_COMMAND_POP{"tokenCommandPOP",
                                                                                &MailboxSettings::m_strTokenCommandPOP};
inline constexpr SettingKey<MailboxSettings, std::string> KEY_CLIENT_ID_POP{"clientIdPOP", &MailboxSettings::m_strClientIdPOP};
inline constexpr SettingKey<MailboxSettings, std::string> KEY_CLIENT_SECRET_POP{"clientSecretPOP",
                                                                                &MailboxSettings::m_strClientSecretPOP};
inline constexpr SettingKey<MailboxSettings, std::string> KEY_AUTH_URL_POP{"authUrlPOP", &MailboxSettings::m_strAuthUrlPOP};
inline constexpr SettingKey<MailboxSettings, std::string> KEY_TOKEN_URL_POP{"tokenUrlPOP", &MailboxSettings::m_strTokenUrlPOP};
inline constexpr SettingKey<MailboxSettings, std::string> KEY_SCOPES_POP{"scopesPOP", &MailboxSettings::m_strScopesPOP};
inline constexpr SettingKey<SharedSettings, std::uint32_t> KEY_SIGN_IN_SMTP{"signInSmtp", &SharedSettings::m_nSignInSmtp};
inline constexpr SettingKey<SharedSettings, std::string> KEY_TOKEN_COMMAND_SMTP{"tokenCommandSmtp",
                                                                               &SharedSettings::m_strTokenCommandSmtp};
inline constexpr SettingKey<SharedSettings, std::string> KEY_CLIENT_ID_SMTP{"clientIdSmtp", &SharedSettings::m_strClientIdSmtp};
inline constexpr SettingKey<SharedSettings, std::string> KEY_CLIENT_SECRET_SMTP{"clientSecretSmtp",
                                                                               &SharedSettings::m_strClientSecretSmtp};
inline constexpr SettingKey<SharedSettings, std::string> KEY_AUTH_URL_SMTP{"authUrlSmtp", &SharedSettings::m_strAuthUrlSmtp};
inline constexpr SettingKey<SharedSettings, std::string> KEY_TOKEN_URL_SMTP{"tokenUrlSmtp", &SharedSettings::m_strTokenUrlSmtp};
inline constexpr SettingKey<SharedSettings, std::string> KEY_SCOPES_SMTP{"scopesSmtp", &SharedSettings::m_strScopesSmtp};

// Where a setting is held, which also says how it is stored and its scope.
using SettingMember = std::variant<std::string SharedSettings::*,     // a text, stored byte for byte
                                   std::uint32_t SharedSettings::*,   // an unsigned 32-bit integer, whole
                                   int SharedSettings::*,             // a flag, the stored integer as it is
                                   std::uint16_t SharedSettings::*,   // the low 16 bits of the stored integer
                                   std::string MailboxSettings::*,
                                   std::uint32_t MailboxSettings::*,
                                   int MailboxSettings::*>;

// The default of the journal's path is the platform's own, looked up only when needed.
struct PlatformJournalPath {};
// What a missing value reads as; std::monostate is none, which no row may have.
using SettingDefault = std::variant<std::monostate, const char*, std::uint32_t, PlatformJournalPath>;

// The values the settings sheet takes for a number, in the unit the profile holds it (the
// store itself takes any value, unchecked). A choice's values are its items, in order.
struct SettingRange {
    std::uint32_t min;
    std::uint32_t max;
};

// The longest check interval the sheet takes: its milliseconds must fit the 32-bit check
// timer, so seconds above 4294967 are refused like any other value out of range.
constexpr std::uint32_t MAX_INTERVAL_SECONDS = UINT32_MAX / 1000;

enum class SettingScope { Shared, Mailbox };

struct Setting {
    const char* key;
    SettingMember member;
    SettingDefault fallback;
    bool isProtected;  // a password: stored protected, never in the clear
    std::optional<SettingRange> range;
};

// In the order a save writes them: the seventeen of the first release, then the
// connections' security and the SMTP login, whose defaults keep plain connections, then
// the tracking of messages by their unique ids (off by default), then the notifications
// (on by default, without senders, which would send TOP commands), then the language
// (the user's by default), then the mailbox's and the SMTP login's way of signing in (the
// password by default) with what an OAuth2 sign-in needs.
extern const std::array<Setting, 41> SETTINGS;

// The row of key, or nullptr.
const Setting* FindSetting(const std::string& key);

SettingScope ScopeOf(const Setting& setting);

// Runs use on the member of record that setting names, as a reference of its type, and
// tells whether record has it: a mailbox's own settings hold no shared setting.
template <typename Record, typename Use>
bool UseMember(const Setting& setting, Record& record, Use use)
{
    return std::visit(
        [&](auto member) {
            if constexpr (std::is_invocable_v<decltype(member), Record&>) {
                use(record.*member);
                return true;
            } else {
                return false;
            }
        },
        setting.member);
}

// The settings a check of box runs with: the shared ones with box's own; none of its mail
// is forwarded unless box says so.
MailSettings SettingsOfMailbox(const SharedSettings& shared, const MailboxSettings& box);

// Further mailboxes live in sections "Mailbox2" to "Mailbox16", with the mailbox rows'
// keys and three of their own.
constexpr int MAX_MAILBOXES = 16;  // the first and fifteen more
std::string MailboxSection(int number);
constexpr char KEY_MAILBOX_NAME[] = "name";
constexpr char KEY_MAILBOX_CHECKED[] = "checked";
constexpr char KEY_MAILBOX_FORWARDED[] = "forwarded";
// Its own sound, program and notifications: each choice as for all mailboxes when missing.
constexpr char KEY_MAILBOX_OWN_SOUND[] = "own sound";
constexpr char KEY_MAILBOX_SOUND[] = "sound";
constexpr char KEY_MAILBOX_OWN_SHEDPROG[] = "own shedprog";
constexpr char KEY_MAILBOX_SHEDPROG[] = "shedprog";
constexpr char KEY_MAILBOX_OWN_NOTIFY[] = "own notify";

// How new mail in box is answered: the sound (when one plays: an empty file name is the
// desktop's own sound), the program started (none when empty) and whether it is told in a
// notification; box's own choices first, the shared settings where it has none.
struct NewMailAnswers {
    bool playSound = true;
    std::string sound;
    std::string program;
    bool notify = false;
};
NewMailAnswers AnswersOf(const SharedSettings& shared, const MailboxSettings& box);
