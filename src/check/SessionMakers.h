#pragma once
// The sessions a check talks to its mailbox through: a maker for each protocol, and the
// one that chooses among them by the mailbox's settings. A new protocol is a session in
// mail/ and its maker here; the check itself stays as it is.
#include <functional>
#include <memory>

#include "mail/MailboxSession.h"
#include "platform/Connection.h"
#include "platform/Tls.h"
#include "settings/MailSettings.h"

// Makes the session of a mailbox over connection (not yet connected; none makes a
// session that fails with NO_CONNECTION_TEXT), secured as the mailbox's settings say in
// secure's encrypted stream.
using SessionMaker = std::function<std::unique_ptr<CMailboxSession>(
    std::unique_ptr<platform::Connection> connection, const platform::TlsFactory& secure, const MailSettings& mailbox)>;

// A POP3 session, secured by "securityPOP" and "fingerprintPOP".
std::unique_ptr<CMailboxSession> MakePopSession(std::unique_ptr<platform::Connection> connection,
                                                const platform::TlsFactory& secure, const MailSettings& mailbox);

// The session of the mailbox's protocol: POP3, the one there is.
std::unique_ptr<CMailboxSession> MakeMailboxSession(std::unique_ptr<platform::Connection> connection,
                                                    const platform::TlsFactory& secure, const MailSettings& mailbox);
