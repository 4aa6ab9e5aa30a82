#include "settings/SettingsTable.h"

#include "text/Language.h"

namespace {

constexpr bool kProtected = true;
constexpr bool kPlain = false;
constexpr const char* kEmpty = "";
constexpr std::nullopt_t kAnyValue = std::nullopt;

template <typename Owner, typename Value>
Setting Row(const SettingKey<Owner, Value>& key, SettingDefault fallback, bool isProtected = kPlain,
            std::optional<SettingRange> range = kAnyValue)
{
    return {key.name, key.member, fallback, isProtected, range};
}

// The sheet's choice of encryption: none, STARTTLS (STLS), SSL/TLS.
constexpr SettingRange kSecurityChoices{0, 2};
// The sheet's choice of a way to sign in: SIGN_IN_PASSWORD to SIGN_IN_PROVIDER.
constexpr SettingRange kSignInChoices{SIGN_IN_PASSWORD, SIGN_IN_PROVIDER};

}  // namespace

const std::array<Setting, 41> SETTINGS = {{
    Row(KEY_SERVER, kEmpty),
    Row(KEY_USER, kEmpty),
    Row(KEY_PASS, kEmpty, kProtected),
    Row(KEY_PORT_POP, std::uint32_t{110}, kPlain, SettingRange{1, 65535}),
    // Milliseconds; the sheet shows and takes whole seconds.
    Row(KEY_TIMEOUT, std::uint32_t{60000}, kPlain, SettingRange{1000, MAX_INTERVAL_SECONDS * 1000}),
    Row(KEY_SERVER_SMTP, kEmpty),
    Row(KEY_PORT_SMTP, std::uint32_t{25}),  // the sheet takes what its signed 16 bits hold
    Row(KEY_FORWARD, std::uint32_t{0}),
    Row(KEY_FORWARD_ADDRESS, kEmpty),
    Row(KEY_PAGER, std::uint32_t{0}),
    Row(KEY_PAGER_ADDRESS, kEmpty),
    Row(KEY_PAGER_ID, kEmpty),
    Row(KEY_SOUND, kEmpty),
    Row(KEY_COMMAND, kEmpty),
    Row(KEY_SHEDPROG, kEmpty),
    Row(KEY_WRITELOG, std::uint32_t{1}),
    Row(KEY_LOG_FILE, PlatformJournalPath{}),
    Row(KEY_SECURITY_POP, std::uint32_t{0}, kPlain, kSecurityChoices),
    Row(KEY_SECURITY_SMTP, std::uint32_t{0}, kPlain, kSecurityChoices),
    Row(KEY_FINGERPRINT_POP, kEmpty),
    Row(KEY_FINGERPRINT_SMTP, kEmpty),
    Row(KEY_USER_SMTP, kEmpty),
    Row(KEY_PASS_SMTP, kEmpty, kProtected),
    Row(KEY_UIDL, std::uint32_t{0}),
    Row(KEY_NOTIFY_NEW_MAIL, std::uint32_t{1}),
    Row(KEY_NOTIFY_SENDERS, std::uint32_t{0}),
    Row(KEY_LANGUAGE, std::uint32_t{LANGUAGE_AUTOMATIC}, kPlain, SettingRange{0, LANGUAGE_CHOICES - 1}),
    Row(KEY_SIGN_IN_POP, SIGN_IN_PASSWORD, kPlain, kSignInChoices),
    Row(KEY_TOKEN_COMMAND_POP, kEmpty),
    Row(KEY_CLIENT_ID_POP, kEmpty),
    Row(KEY_CLIENT_SECRET_POP, kEmpty, kProtected),
    Row(KEY_AUTH_URL_POP, kEmpty),
    Row(KEY_TOKEN_URL_POP, kEmpty),
    Row(KEY_SCOPES_POP, kEmpty),
    Row(KEY_SIGN_IN_SMTP, SIGN_IN_PASSWORD, kPlain, kSignInChoices),
    Row(KEY_TOKEN_COMMAND_SMTP, kEmpty),
    Row(KEY_CLIENT_ID_SMTP, kEmpty),
    Row(KEY_CLIENT_SECRET_SMTP, kEmpty, kProtected),
    Row(KEY_AUTH_URL_SMTP, kEmpty),
    Row(KEY_TOKEN_URL_SMTP, kEmpty),
    Row(KEY_SCOPES_SMTP, kEmpty),
}};

const Setting* FindSetting(const std::string& key)
{
    // The comparison is exact, letter case and spaces included. The pointer returned leads into
    // the table itself, so it stays valid and must not be freed.
    for (const Setting& setting : SETTINGS)
        if (key == setting.key)
            return &setting;
    return nullptr;
}

SettingScope ScopeOf(const Setting& setting)
{
    const MailboxSettings box;
    return UseMember(setting, box, [](const auto&) {}) ? SettingScope::Mailbox : SettingScope::Shared;
}

MailSettings SettingsOfMailbox(const SharedSettings& shared, const MailboxSettings& box)
{
    MailSettings settings;
    static_cast<SharedSettings&>(settings) = shared;
    static_cast<MailboxSettings&>(settings) = box;
    if (box.m_bForwarded == 0) {
        settings.m_bForward = 0;
        settings.m_bPager = 0;
    }
    return settings;
}

// Number 2 gives "Mailbox2". The range is not checked here; the callers keep it between 2 and
// MAX_MAILBOXES.
std::string MailboxSection(int number) { return "Mailbox" + std::to_string(number); }

NewMailAnswers AnswersOf(const SharedSettings& shared, const MailboxSettings& box)
{
    // A choice of a value none of them has counts as for all mailboxes.
    NewMailAnswers answers;
    answers.playSound = box.m_nOwnSound != NO_CHOICE;
    answers.sound = box.m_nOwnSound == OWN_CHOICE ? box.m_strOwnSound : shared.m_strSound;
    answers.program = box.m_nOwnShedprog == OWN_CHOICE  ? box.m_strOwnShedprog
                      : box.m_nOwnShedprog == NO_CHOICE ? std::string()
                                                        : shared.m_strShedprog;
    answers.notify = box.m_nOwnNotify == OWN_CHOICE  ? true
                     : box.m_nOwnNotify == NO_CHOICE ? false
                                                     : shared.m_bNotify != 0;
    return answers;
}
