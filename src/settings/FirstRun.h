#pragma once
// What a mailbox set up for the first time starts from: new mail told by the messages'
// unique ids (each forwarded once), the connections encrypted (SSL/TLS on its standard
// port), notifications on. The settings sheet shows these where the profile names no
// server yet, and they reach the profile only when the user saves; a profile that names a
// server shows what it holds, the table's defaults among them, and keeps it byte for byte.
#include "settings/MailSettings.h"

// The profile's first mailbox has no server: nothing is set up yet.
bool IsFirstRun(const MailSettings& settings);

// The choices above over the first mailbox's settings (a port of the user's own stays),
// and, where no SMTP server is named yet, the SMTP connection encrypted too.
void ApplyFirstRunChoices(MailSettings& settings);
