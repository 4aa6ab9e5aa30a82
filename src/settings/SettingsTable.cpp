/*
 * Holds the table that drives reading, writing and showing the settings, and the helpers that work
 * from it. FindSetting gives a key's row, and SettingsOfMailbox uses the rows' scope to lay one
 * mailbox's values over the shared ones.
 */
#include "settings/SettingsTable.h"

#include "text/Language.h"

namespace {

constexpr bool kProtected = true;
constexpr bool kPlain = false;
constexpr const char* kEmpty = "";
constexpr SettingScope kMailbox = SettingScope::Mailbox;

}  // namespace

// Numeric defaults are spelled std::uint32_t, for flags and ports too, because the fallback's type
// decides which default is found. A row without a fifth value is Shared. The array's size must
// match the number of rows: with fewer rows than 27, the remaining ones would have a null key,
// which FindSetting would then compare.
const std::array<Setting, 27> SETTINGS = {{
    {"server", &MailSettings::m_strServer, kEmpty, kPlain, kMailbox},
    {"user", &MailSettings::m_strUser, kEmpty, kPlain, kMailbox},
    {"pass", &MailSettings::m_strPass, kEmpty, kProtected, kMailbox},
    {"portPOP", &MailSettings::m_nPortPOP, std::uint32_t{110}, kPlain, kMailbox},
    {"timeout", &MailSettings::m_nTimeout, std::uint32_t{60000}, kPlain, kMailbox},  // milliseconds
    {"serverSmtp", &MailSettings::m_strServerSmtp, kEmpty, kPlain},
    {"portSmtp", &MailSettings::m_nPortSmtp, std::uint32_t{25}, kPlain},
    {"forward", &MailSettings::m_bForward, std::uint32_t{0}, kPlain},
    {"forward address", &MailSettings::m_strForwardAddress, kEmpty, kPlain},
    {"pager", &MailSettings::m_bPager, std::uint32_t{0}, kPlain},
    {"pager address", &MailSettings::m_strPagerAddress, kEmpty, kPlain},
    {"pagerid", &MailSettings::m_strPagerId, kEmpty, kPlain},
    {"sound", &MailSettings::m_strSound, kEmpty, kPlain},
    {"command", &MailSettings::m_strCommand, kEmpty, kPlain},
    {"shedprog", &MailSettings::m_strShedprog, kEmpty, kPlain},
    {"writelog", &MailSettings::m_bWriteLog, std::uint32_t{1}, kPlain},
    {"log-file", &MailSettings::m_strLogFile, PlatformJournalPath{}, kPlain},
    {"securityPOP", &MailSettings::m_nSecurityPOP, std::uint32_t{0}, kPlain, kMailbox},
    {"securitySmtp", &MailSettings::m_nSecuritySmtp, std::uint32_t{0}, kPlain},
    {"fingerprintPOP", &MailSettings::m_strFingerprintPOP, kEmpty, kPlain, kMailbox},
    {"fingerprintSmtp", &MailSettings::m_strFingerprintSmtp, kEmpty, kPlain},
    {"userSmtp", &MailSettings::m_strUserSmtp, kEmpty, kPlain},
    {"passSmtp", &MailSettings::m_strPassSmtp, kEmpty, kProtected},
    {"uidl", &MailSettings::m_bUidl, std::uint32_t{0}, kPlain, kMailbox},
    {"notify", &MailSettings::m_bNotify, std::uint32_t{1}, kPlain},
    {"notify senders", &MailSettings::m_bNotifySenders, std::uint32_t{0}, kPlain},
    {KEY_LANGUAGE, &MailSettings::m_nLanguage, std::uint32_t{LANGUAGE_AUTOMATIC}, kPlain},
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

MailSettings SettingsOfMailbox(const MailSettings& shared, const MailboxSettings& box)
{
    MailSettings settings = shared;
    // The same member pointer reads from box and writes to the copy, so a row newly marked as
    // Mailbox is carried over without a change here.
    for (const Setting& setting : SETTINGS)
        if (setting.scope == SettingScope::Mailbox)
            std::visit([&](auto member) { settings.*member = box.*member; }, setting.member);
    // Turns off both forwarding modes in the copy alone. A box that is forwarded keeps the shared
    // flags as they are, so a mode that is off for the program stays off for it.
    if (box.m_bForwarded == 0) {
        settings.m_bForward = 0;
        settings.m_bPager = 0;
    }
    return settings;
}

// Number 2 gives "Mailbox2". The range is not checked here; the callers keep it between 2 and
// MAX_MAILBOXES.
std::string MailboxSection(int number) { return "Mailbox" + std::to_string(number); }
