#pragma once
// quillbox --set-password MAILBOX and --set-smtp-password: a password read from its user,
// stored protected as the settings sheet stores it, in the mailbox's section ("pass") or
// as the SMTP login's ("passSmtp"); every other value of the profile stays as it is. A
// password that cannot be protected now is not stored at all, never in the clear.
//
// MAILBOX is what the mailbox is known by: its name, its user@server, or its section of
// the profile ("Setting" for the first, "Mailbox2" and on).
#include <functional>
#include <string>

#include "settings/SettingsStore.h"

namespace shell_service {

struct PasswordSetting {
    // Reads the password after a prompt; false when nothing came.
    std::function<bool(const std::string& prompt, std::string& password)> read;
    std::function<void(const std::string& line)> print;  // what was done
    std::function<void(const std::string& line)> fail;   // why nothing was
    std::string profilePath;
    std::function<std::string()> whyNotWritten;  // after a write of the profile failed
};

// mailbox: the one asked for; EXIT_DONE when stored, EXIT_NO_MAILBOX when the profile
// has no such mailbox (or several: the sections are named), EXIT_FAILED otherwise.
int SetMailboxPassword(CSettingsStore& store, const std::string& mailbox, const PasswordSetting& how);
int SetSmtpPassword(CSettingsStore& store, const PasswordSetting& how);

}  // namespace shell_service
