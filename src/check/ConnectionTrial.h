#pragma once
// A trial of a connection's settings before they are saved ("Проверить соединение"), run
// by a check of those settings (CMailboxCheck::TryMailbox and TrySmtp): the mailbox's
// server through the session of its protocol, the SMTP server through the forwarding
// pass's session, each signed in as a check signs in (its maker, its access tokens), so
// every protocol and sign-in a check has, the trial has too. It connects, secures the
// connection as set and logs in (POP3: USER, PASS and STAT; SMTP: EHLO and AUTH), then
// closes. Each wait is the sessions' own, bounded by their time-out.
#include <string>

#include "mail/FailureKind.h"
#include "settings/ConnectionTester.h"
#include "settings/MailSettings.h"

struct TrialResult {
    bool connected = false;  // the server answered and the connection is secured as set
    bool loggedIn = false;   // and took the login (a mailbox: its count read)
    int count = 0;           // the mailbox's messages, once logged in
    bool loginSet = true;    // SMTP: a login is set (without one, a greeting is all there is)
    bool encrypted = false;  // the connection is encrypted (the setting asked for it, and it held)
    bool plainPassword = false;  // the password crossed the network unencrypted
    std::string failure;     // the session's text of what failed, never a password
    FailureKind kind = FailureKind::None;
};

// What the message box says of result: what worked, or what failed and why (by the
// failure's kind), with the session's own text beneath.
TrialReport ReportOf(TrialTarget target, const MailSettings& settings, const TrialResult& result);
