#include "settings/SettingsStore.h"

#include "app/MainDlg.h"
#include "platform/JournalStream.h"

namespace {

std::string Text(platform::Profile& profile, const char* key, const std::string& fallback)
{
    return profile.ReadStringOr(PROFILE_SECTION, key, fallback);
}

std::uint32_t Number(platform::Profile& profile, const char* key, std::uint32_t fallback)
{
    return profile.ReadIntOr(PROFILE_SECTION, key, fallback);
}

// Flags are held as the integers stored: 0 off, any other value on.
int Flag(platform::Profile& profile, const char* key, int fallback)
{
    return static_cast<int>(Number(profile, key, static_cast<std::uint32_t>(fallback)));
}

// A password: unprotected when stored protected, any other text taken as it is.
std::string ProtectedText(platform::Profile& profile, platform::SecretProtector& secrets, const char* key)
{
    const std::string stored = Text(profile, key, "");
    if (!secrets.IsProtected(stored))
        return stored;
    return secrets.Unprotect(stored).value_or("");
}

}  // namespace

// The numbers' defaults are MailSettings' own initial values.
MailSettings DefaultMailSettings()
{
    MailSettings defaults;
    defaults.m_strLogFile = platform::DefaultJournalPath();
    return defaults;
}

std::string ReadStoredPassword(platform::Profile& profile, platform::SecretProtector& secrets)
{
    return ProtectedText(profile, secrets, KEY_PASS);
}

std::string ReadStoredSmtpPassword(platform::Profile& profile, platform::SecretProtector& secrets)
{
    return ProtectedText(profile, secrets, KEY_PASS_SMTP);
}

std::string ReadLogFilePath(platform::Profile& profile)
{
    // The default is looked up only when needed: on Linux it makes the journal's folder.
    const std::optional<std::string> stored = profile.ReadString(PROFILE_SECTION, KEY_LOG_FILE);
    return stored ? *stored : platform::DefaultJournalPath();
}

MailSettings ReadMailSettings(platform::Profile& profile, platform::SecretProtector& secrets)
{
    const MailSettings d;  // the numbers' defaults (the journal path's comes from ReadLogFilePath)
    MailSettings s;
    s.m_strServer = Text(profile, KEY_SERVER, d.m_strServer);
    s.m_strUser = Text(profile, KEY_USER, d.m_strUser);
    s.m_strPass = ReadStoredPassword(profile, secrets);
    s.m_nPortPOP = Number(profile, KEY_PORT_POP, d.m_nPortPOP);
    s.m_nTimeout = Number(profile, KEY_TIMEOUT, d.m_nTimeout);
    s.m_strServerSmtp = Text(profile, KEY_SERVER_SMTP, d.m_strServerSmtp);
    s.m_nPortSmtp = static_cast<std::uint16_t>(Number(profile, KEY_PORT_SMTP, d.m_nPortSmtp));  // the low 16 bits
    s.m_bForward = Flag(profile, KEY_FORWARD, d.m_bForward);
    s.m_strForwardAddress = Text(profile, KEY_FORWARD_ADDRESS, d.m_strForwardAddress);
    s.m_bPager = Flag(profile, KEY_PAGER, d.m_bPager);
    s.m_strPagerAddress = Text(profile, KEY_PAGER_ADDRESS, d.m_strPagerAddress);
    s.m_strPagerId = Text(profile, KEY_PAGER_ID, d.m_strPagerId);
    s.m_strSound = Text(profile, KEY_SOUND, d.m_strSound);
    s.m_strCommand = Text(profile, KEY_COMMAND, d.m_strCommand);
    s.m_strShedprog = Text(profile, KEY_SHEDPROG, d.m_strShedprog);
    s.m_bWriteLog = Flag(profile, KEY_WRITE_LOG, d.m_bWriteLog);
    s.m_strLogFile = ReadLogFilePath(profile);
    s.m_nSecurityPOP = Number(profile, KEY_SECURITY_POP, d.m_nSecurityPOP);
    s.m_nSecuritySmtp = Number(profile, KEY_SECURITY_SMTP, d.m_nSecuritySmtp);
    s.m_strFingerprintPOP = Text(profile, KEY_FINGERPRINT_POP, d.m_strFingerprintPOP);
    s.m_strFingerprintSmtp = Text(profile, KEY_FINGERPRINT_SMTP, d.m_strFingerprintSmtp);
    s.m_strUserSmtp = Text(profile, KEY_USER_SMTP, d.m_strUserSmtp);
    s.m_strPassSmtp = ReadStoredSmtpPassword(profile, secrets);
    return s;
}

void WriteMailSettings(platform::Profile& profile, platform::SecretProtector& secrets, const MailSettings& s)
{
    const auto text = [&profile](const char* key, const std::string& value) {
        profile.WriteString(PROFILE_SECTION, key, value);
    };
    const auto number = [&profile](const char* key, std::uint32_t value) {
        profile.WriteInt(PROFILE_SECTION, key, value);
    };
    text(KEY_SERVER, s.m_strServer);
    const auto password = [&](const char* key, const std::string& value) {
        if (value.empty()) {
            // A protected password that does not open now (its key away, the keyring
            // locked, another user) read as empty; writing that empty over it would lose
            // it for good, also once its key is back. Only a new password replaces it.
            const std::optional<std::string> stored = profile.ReadString(PROFILE_SECTION, key);
            if (!stored || !secrets.IsProtected(*stored) || secrets.Unprotect(*stored))
                text(key, "");
        } else if (const std::optional<std::string> sealed = secrets.Protect(value)) {
            text(key, *sealed);
        }
    };
    text(KEY_USER, s.m_strUser);
    password(KEY_PASS, s.m_strPass);
    number(KEY_PORT_POP, s.m_nPortPOP);
    number(KEY_TIMEOUT, s.m_nTimeout);
    text(KEY_SERVER_SMTP, s.m_strServerSmtp);
    number(KEY_PORT_SMTP, s.m_nPortSmtp);  // widened without sign: 0..65535
    number(KEY_FORWARD, static_cast<std::uint32_t>(s.m_bForward));
    text(KEY_FORWARD_ADDRESS, s.m_strForwardAddress);
    number(KEY_PAGER, static_cast<std::uint32_t>(s.m_bPager));
    text(KEY_PAGER_ADDRESS, s.m_strPagerAddress);
    text(KEY_PAGER_ID, s.m_strPagerId);
    text(KEY_SOUND, s.m_strSound);
    text(KEY_COMMAND, s.m_strCommand);
    text(KEY_SHEDPROG, s.m_strShedprog);
    number(KEY_WRITE_LOG, static_cast<std::uint32_t>(s.m_bWriteLog));
    text(KEY_LOG_FILE, s.m_strLogFile);
    number(KEY_SECURITY_POP, s.m_nSecurityPOP);
    number(KEY_SECURITY_SMTP, s.m_nSecuritySmtp);
    text(KEY_FINGERPRINT_POP, s.m_strFingerprintPOP);
    text(KEY_FINGERPRINT_SMTP, s.m_strFingerprintSmtp);
    text(KEY_USER_SMTP, s.m_strUserSmtp);
    password(KEY_PASS_SMTP, s.m_strPassSmtp);
}

void CMainDlg::LoadSettings()
{
    static_cast<MailSettings&>(*this) = ReadMailSettings(m_services.profile, m_services.secrets);
    // The journal's start-up point: opened fresh when it is on and has a path.
    if (m_bWriteLog != 0 && !m_strLogFile.empty())
        OpenJournal(platform::JournalMode::Fresh);
    else
        CloseJournal();
}

void CMainDlg::SaveSettings() { WriteMailSettings(m_services.profile, m_services.secrets, *this); }
