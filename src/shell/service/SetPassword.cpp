#include "shell/service/SetPassword.h"

#include <vector>

#include "app/MailboxMonitor.h"
#include "base/Format.h"
#include "settings/SettingsTable.h"
#include "shell/service/ExitCodes.h"
#include "shell/service/PasswordInput.h"
#include "text/Texts.h"

namespace shell_service {

namespace {

// What the tray and the journal call the mailbox.
std::string NameOf(MailboxSettings box) { return Mailbox(0, box).Name(); }

bool IsKnownAs(const MailboxSettings& box, const std::string& asked)
{
    return asked == box.m_strSection || (!box.m_strName.empty() && asked == box.m_strName) ||
           (!box.m_strServer.empty() && asked == box.m_strUser + "@" + box.m_strServer);
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : ", ") + word;
    return joined;
}

int ReadAndStore(CSettingsStore& store, const char* key, const std::string& section, const std::string& prompt,
                 const std::string& what, const PasswordSetting& how)
{
    std::string password;
    if (!how.read(prompt, password) || password.empty()) {
        Wipe(password);
        how.fail(Text(TXT_PASSWORD_EMPTY));
        return EXIT_FAILED;
    }
    const CSettingsStore::SecretWritten written = store.WriteSecret(key, section, password);
    Wipe(password);
    switch (written) {
    case CSettingsStore::SecretWritten::Stored:
        how.print(StrFormat(Text(TXT_PASSWORD_STORED).c_str(), what.c_str()));
        how.print(Text(TXT_PASSWORD_RELOAD_HINT));
        return EXIT_DONE;
    case CSettingsStore::SecretWritten::NotProtected:
        how.fail(Text(TXT_PASSWORD_NOT_PROTECTED));
        return EXIT_FAILED;
    case CSettingsStore::SecretWritten::NotWritten:
        break;
    }
    how.fail(StrFormat(Text(TXT_PASSWORD_NOT_WRITTEN).c_str(), how.profilePath.c_str(), how.whyNotWritten().c_str()));
    return EXIT_FAILED;
}

}  // namespace

int SetMailboxPassword(CSettingsStore& store, const std::string& mailbox, const PasswordSetting& how)
{
    std::vector<MailboxSettings> boxes{store.Read()};
    for (MailboxSettings& box : store.ReadMailboxes())
        boxes.push_back(std::move(box));

    std::vector<const MailboxSettings*> matches;
    std::vector<std::string> names, sections;
    for (const MailboxSettings& box : boxes) {
        if (IsKnownAs(box, mailbox)) {
            matches.push_back(&box);
            sections.push_back(box.m_strSection);
        }
        if (!box.m_strServer.empty())
            names.push_back(NameOf(box));
    }
    if (matches.empty() && names.empty()) {
        how.fail(StrFormat(Text(TXT_SERVICE_NO_MAILBOX).c_str(), how.profilePath.c_str()));
        how.fail(Text(TXT_SERVICE_NO_MAILBOX_HINT));
        return EXIT_NO_MAILBOX;
    }
    if (matches.empty()) {
        how.fail(StrFormat(Text(TXT_PASSWORD_NO_MAILBOX).c_str(), mailbox.c_str(), Joined(names).c_str()));
        return EXIT_NO_MAILBOX;
    }
    if (matches.size() > 1) {
        how.fail(StrFormat(Text(TXT_PASSWORD_AMBIGUOUS).c_str(), mailbox.c_str(), Joined(sections).c_str()));
        return EXIT_NO_MAILBOX;
    }
    const MailboxSettings& box = *matches.front();
    const std::string name = NameOf(box);
    return ReadAndStore(store, KEY_PASS.name, box.m_strSection, StrFormat(Text(TXT_PASSWORD_PROMPT).c_str(), name.c_str()),
                        name, how);
}

int SetSmtpPassword(CSettingsStore& store, const PasswordSetting& how)
{
    const MailSettings settings = store.Read();
    const std::string server = settings.m_strUserSmtp.empty() ? settings.m_strServerSmtp
                                                              : settings.m_strUserSmtp + "@" + settings.m_strServerSmtp;
    return ReadAndStore(store, KEY_PASS_SMTP.name, PROFILE_SECTION,
                        StrFormat(Text(TXT_PASSWORD_PROMPT_SMTP).c_str(), server.c_str()), server, how);
}

}  // namespace shell_service
