#pragma once
// quillbox --check: one check of every mailbox to be checked, all at once, and what each
// found, one line each in the list's order: logged in with its count of messages, or what
// kept it from logging in. It changes nothing anywhere: nothing is forwarded, no seen
// message is recorded, no journal written, no sound or program started.
#include <functional>
#include <string>

#include "check/MailboxCheck.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "settings/SettingsStore.h"

namespace shell_service {

// EXIT_DONE when every one logged in, EXIT_FAILED when one did not, EXIT_NO_MAILBOX
// (saying so) when the profile has none to check. print writes a line.
int CheckEveryMailboxOnce(CSettingsStore& store, const CheckServices& services, platform::Clock& clock,
                          platform::Files& files, const std::string& profilePath,
                          const std::function<void(const std::string& line)>& print);

}  // namespace shell_service
