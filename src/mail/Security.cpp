/*
 * Puts TLS around a mail session's stream, either before it connects or in the middle of a
 * conversation. Both ways hand the caller's stream to the factory and store the wrapped one in the
 * same pointer, so the session goes on with one variable. A failure comes back as false with its
 * text in failure.
 */
#include "mail/Security.h"

#include "base/Format.h"

std::string UnknownSecurityText(unsigned security)
{
    return "The security setting " + std::to_string(security) +
           " is none of 0 (none), 1 (STARTTLS) and 2 (SSL/TLS): nothing was sent";
}

bool StartTlsInPlace(std::unique_ptr<platform::Connection>& connection, const platform::TlsFactory& factory,
                     const platform::TlsPeer& peer, int timeoutMs, std::string& failure)
{
    if (!factory) {
        failure = NO_TLS_TEXT;
        return false;
    }
    std::unique_ptr<platform::TlsConnection> tls = factory(std::move(connection), peer);
    const bool secured = tls->Handshake(timeoutMs);
    // Stored before the result is looked at: connection was moved from above, and after a failed
    // handshake the failure text is still read through it and the caller still needs a stream to
    // close.
    connection = std::move(tls);
    if (!secured)
        failure = connection->FailureText();
    return secured;
}

bool ConnectSecured(std::unique_ptr<platform::Connection>& connection, unsigned security,
                    const platform::TlsFactory& factory, const platform::TlsPeer& peer, unsigned short port,
                    int timeoutMs, const char* lineEnd, std::string& failure)
{
    if (security > SECURITY_TLS) {
        failure = UnknownSecurityText(security);
        return false;
    }
    if (security == SECURITY_TLS) {
        if (!factory) {
            failure = NO_TLS_TEXT;
            return false;
        }
        // Wrapped but not yet connected: there is no Handshake call on this path, and Connect
        // below reports a TLS failure as NotSecured.
        connection = factory(std::move(connection), peer);
    }
    switch (connection->Connect(peer.host, port, timeoutMs)) {
    case platform::ConnectResult::NotResolved:
        failure = StrFormat("gethostbyname(\"%s\") failed with error %d", peer.host.c_str(), connection->LastError());
        return false;
    case platform::ConnectResult::NotConnected:
        failure = StrFormat("connect() failed with error %d%s", connection->LastError(), lineEnd);
        return false;
    case platform::ConnectResult::NotSecured:
        failure = connection->FailureText();
        return false;
    case platform::ConnectResult::Connected:
        break;
    }
    return true;
}
