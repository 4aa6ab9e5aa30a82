#pragma once
// What the settings pages try a connection through ("Проверить соединение"): the server,
// its encryption and the login as they stand on the page, before they are saved, tried
// off the UI thread. In the program the mailbox monitor runs the trial beside its checks;
// a test hands in its own.
#include <functional>
#include <string>

#include "settings/MailSettings.h"

enum class TrialTarget {
    Mailbox,  // the mailbox's server: connected, secured, logged in, its count read
    Smtp,     // the SMTP server: connected, secured, greeted and logged in; no mail
};

// What a trial found, as its message box says it.
struct TrialReport {
    bool worked = false;
    std::string message;
};

class ConnectionTester {
public:
    virtual ~ConnectionTester() = default;
    // Tries target as settings have it (the mailbox's fields, or the SMTP ones); done gets
    // the report on the UI thread once the trial ends, within the sessions' time-out.
    // Nothing is retrieved, sent, stored or written to the journal.
    virtual void TryConnection(const MailSettings& settings, TrialTarget target,
                               std::function<void(const TrialReport&)> done) = 0;
};
