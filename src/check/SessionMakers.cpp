/*
 * Builds a mailbox session around a connection and sets its security from the mailbox's settings
 * before the caller gets it.
 */
#include "check/SessionMakers.h"

#include "mail/PopSession.h"

std::unique_ptr<CMailboxSession> MakePopSession(std::unique_ptr<platform::Connection> connection,
                                                const platform::TlsFactory& secure, const MailSettings& mailbox)
{
    // Ownership of the connection passes on into the session; the caller's pointer is already
    // empty.
    auto session = std::make_unique<CPopSession>(std::move(connection), secure);
    session->SetSecurity(mailbox.m_nSecurityPOP, mailbox.m_strFingerprintPOP);
    return session;
}

std::unique_ptr<CMailboxSession> MakeMailboxSession(std::unique_ptr<platform::Connection> connection,
                                                    const platform::TlsFactory& secure, const MailSettings& mailbox)
{
    return MakePopSession(std::move(connection), secure, mailbox);
}
