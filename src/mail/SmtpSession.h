#pragma once
// The client side of one SMTP conversation (RFC 5321) over the command-and-reply engine:
// HELO once, then any number of mail transactions. No QUIT and no RSET are ever sent.
// Every operation returns a success flag and leaves the last reply or failure text for
// GetError(), and its kind for GetFailureKind().
//
// A reply is read up to its line end, however the network splits it; a multi-line reply
// ("250-..." lines up to the last "250 ...") is read whole, and its text is its lines
// joined by one space. Bytes that arrive after a reply stay for the next one. The whole
// of each reply, and each wait while sending, is bounded by the time-out
// (SESSION_TIMEOUT_MS unless SetTimeout changes it). A send or receive that fails or
// times out closes the connection: no reply that comes after it is read, and every
// later operation fails at its first send with the platform's not-connected number.
//
// Failure texts, as GetError() gives them after a failed operation, and their kinds:
//   "gethostbyname(\"HOST\") failed with error N"   Resolve: the host name did not resolve
//   "connect() failed with error N\n"                Connect: no connection (TimedOut when
//                                                    the wait ran out)
//   "recv() is failed with WinSock error #N"         ConnectionLost, TimedOut: a receive
//                                                    failed or timed out
//   "sending command C is failed with WinSock error #N"   ConnectionLost, TimedOut (or
//                                                    NoConnection after an earlier failure):
//                                                    a command, or the end of data
//                                                    "\r\n.\r\n", could not be sent
//   "send() failed with WinSock error #N"            ConnectionLost, TimedOut: the message
//                                                    bytes could not be sent
//   "The message is not sent in time: B bytes in S s, less than 1024 bytes a second
//    after the first 60 s"                           TimedOut: the server took the text too slowly
//   "sending command V is failed: longer than 4093 bytes"  BadArgument: nothing was sent; V is
//   "sending command V is failed: it holds a line break"   the command's verb ("RCPT TO:", ...)
//   the reply's text                                 a reply without the expected code (on
//                                                    every line): Refused for a 4xx or 5xx
//                                                    code (LoginRefused to AUTH), Protocol
//                                                    otherwise; ConnectionLost for one cut
//                                                    short by a close (what arrived of it);
//                                                    its control characters are shown as
//                                                    \xNN (ShownServerText)
//   "TLS failed: ..."                                Tls: the encrypted connection could not be
//                                                    set up, or the server's certificate
//                                                    was refused (the cause in plain words)
//   "The SMTP login is not sent: ..."                Insecure: a user is set, and the connection
//                                                    is neither encrypted nor to loopback
//   "The security setting N is none of ..."          BadSetting: a security setting outside 0..2
//   NO_CONNECTION_TEXT                               NoConnection: no connection was given
//
// Security and login (SetSecurity, SetLogin), all inside Connect:
//   SECURITY_NONE, no user: the greeting and HELO, exactly as always.
//   SECURITY_NONE with a user: the greeting, EHLO, the login.
//   SECURITY_STARTTLS: the greeting, EHLO, STARTTLS and its "220", the handshake on the
//     same connection, EHLO again inside (RFC 3207), the login when a user is set.
//   SECURITY_TLS: the handshake before the greeting, then EHLO and the login as above.
//   The login (RFC 4954) is AUTH PLAIN with the initial response, or AUTH LOGIN when the
//   server offers only that; "235" accepts it. User name and password never go over a
//   connection that is not encrypted unless its peer is a loopback address, and never
//   into a failure text. A server whose AUTH line offers OAuth2 but neither PLAIN nor
//   LOGIN gets no password at all, and one that refuses the password as basic
//   authentication turned off (5.7.30, 5.7.139) says so by the kind:
//     "The SMTP login is not sent: the server takes no password, ..."   OAuthRequired
//     the refusal's text                                                OAuthRequired
//   With access tokens (SetAccessTokens) the login is AUTH with OAUTHBEARER when the AUTH
//   line offers it, XOAUTH2 otherwise, as TokenSignIn.h does it: the initial response
//   only while the command stays within 512 bytes. Its failure texts are TokenSignIn.h's,
//   and "The server offers no OAuth2 sign-in (its AUTH mechanisms: ...)" (SignInRefused,
//   nothing sent).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "mail/AccessToken.h"
#include "mail/Conversation.h"
#include "mail/Security.h"
#include "mail/Session.h"
#include "platform/Connection.h"
#include "platform/Tls.h"

class CSmtpSession {
public:
    // connection: the stream the session talks through, not yet connected; without one
    // every operation fails with NO_CONNECTION_TEXT. secure: the maker of the encrypted
    // stream that STARTTLS and SSL/TLS wrap it in.
    explicit CSmtpSession(std::unique_ptr<platform::Connection> connection, platform::TlsFactory secure = nullptr);
    virtual ~CSmtpSession();
    CSmtpSession(const CSmtpSession&) = delete;
    CSmtpSession& operator=(const CSmtpSession&) = delete;

    // Greeting "220", then HELO heloName answered with "250" (with security or a login:
    // EHLO, STARTTLS and AUTH as above).
    bool Connect(const std::string& host, unsigned short port, const std::string& heloName);
    // MAIL FROM:<from> and RCPT TO:<to> answered with "250", DATA with "354"; then the
    // length bytes of data, already in transmission form (dots doubled as a POP3 server
    // doubles them) and made safe as TransmissionText.h says: lone CR and LF become
    // CR LF, no line of one dot is left, the text ends with CR LF; a text of CR LF lines
    // goes out byte for byte. Then the end of data "\r\n.\r\n" and its "250". The text
    // must go out within the time-out and one second for each SESSION_LEAST_RATE bytes.
    // Nothing is sent when either address cannot go out in its command; otherwise it
    // stops at the first failure, and nothing resets the server's transaction after one.
    bool SendMail(const std::string& from, const std::string& to, const char* data, std::size_t length);
    std::string GetError() const { return m_talk.Text(); }
    FailureKind GetFailureKind() const { return m_talk.Kind(); }

    void SetTimeout(int milliseconds) { m_talk.SetTimeout(milliseconds); }
    // The least rate of a text past the time-out; SESSION_LEAST_RATE unless a test changes it.
    void SetLeastRate(int bytesPerSecond) { m_talk.SetLeastRate(bytesPerSecond); }

    // How Connect secures the connection (SECURITY_NONE unless set) and, when fingerprint
    // is not empty, the SHA-256 of the one certificate the server may show.
    void SetSecurity(unsigned security, const std::string& fingerprint)
    {
        m_nSecurity = security;
        m_strFingerprint = fingerprint;
    }
    // The SMTP login; an empty user means none.
    void SetLogin(const std::string& user, const std::string& pass)
    {
        m_strUser = user;
        m_strPass = pass;
    }
    // The login signs in with OAuth 2.0, with tokens' access tokens instead of the password.
    void SetAccessTokens(std::shared_ptr<AccessTokenSource> tokens) { m_tokens = std::move(tokens); }

private:
    // Sends command; a failure names its verb ("MAIL FROM:", "RCPT TO:", "HELO").
    bool SendCommand(const std::string& command);
    // The text of a mail in its transmission form, within the time-out and the least rate.
    bool SendText(const char* data, std::size_t length);
    // Reads one whole reply; true when each of its lines begins with the first three
    // characters of code. Otherwise it fails as a refusal of the kind given (a 4xx or 5xx
    // code), or as Protocol. The reply's lines stay in m_replyLines.
    bool ReadReply(const char* code, FailureKind refusal = FailureKind::Refused);
    // EHLO and its "250", whose lines name the server's extensions.
    bool Hello(const std::string& heloName);
    // STARTTLS, its "220" and the handshake on the same connection.
    bool StartTls(const platform::TlsPeer& peer);
    // AUTH PLAIN or AUTH LOGIN, answered with "235"; with access tokens, SignIn.
    bool Login(const std::string& host, unsigned short port);
    // AUTH with a token and its exchange.
    bool SignIn(const std::string& host, unsigned short port);
    // The mechanisms of the last EHLO reply's AUTH line, upper-case and space-separated
    // with one space in front and behind (" PLAIN LOGIN "); empty when it has none.
    std::string OfferedMechanisms() const;

    CConversation m_talk;
    std::vector<std::string> m_replyLines;  // the last reply's lines (the first few dozen)
    unsigned m_nSecurity = SECURITY_NONE;
    std::string m_strFingerprint;
    std::string m_strUser;
    std::string m_strPass;
    std::shared_ptr<AccessTokenSource> m_tokens;  // signs in with OAuth 2.0 when set
};
