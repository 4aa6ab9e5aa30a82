#pragma once
// The client side of one POP3 conversation (RFC 1939), a mailbox session over the
// command-and-reply engine. It only reads: no QUIT, DELE or RSET is ever sent, so the
// mailbox stays as it was found. Every operation returns a success flag and leaves the
// last reply or failure text for GetError(), and its kind for GetFailureKind(); that
// text never holds the password.
//
// A reply is one line: it is received until CR LF, and bytes that arrive after the line
// end are kept for the next reply (and for Retrieve). Every wait is bounded by the
// time-out (SESSION_TIMEOUT_MS unless SetTimeout changes it). A send or receive that
// fails or times out closes the connection, so that a reply that comes late never
// answers a later command: every later operation fails at its send with the platform's
// not-connected number.
//
// Failure texts, as GetError() gives them after a failed operation, and their kinds:
//   "gethostbyname(\"HOST\") failed with error N"   Resolve: the host name did not resolve
//   "connect() failed with error N"                  Connect: no connection (TimedOut when
//                                                    the wait ran out)
//   "recv() is failed with WinSock error #N"         ConnectionLost, TimedOut: a receive
//                                                    failed or timed out
//   "sending command C is failed with WinSock error #N"   ConnectionLost, TimedOut (or
//                                                    NoConnection after an earlier
//                                                    failure): "PASS" alone for the password
//   "sending command V is failed: longer than 4093 bytes"  BadArgument: nothing was sent;
//   "sending command V is failed: it holds a line break"   V is the command's first word
//   the reply line without its CR LF                 a reply not beginning with "+OK":
//                                                    Refused for "-ERR" (LoginRefused to
//                                                    USER and PASS, unless its response
//                                                    code names another cause), Protocol
//                                                    otherwise; ConnectionLost for one cut
//                                                    short by a close (what arrived). A line
//                                                    longer than the buffer gives its first
//                                                    4094 bytes; its control characters
//                                                    are shown as \xNN (ShownServerText)
//   "Not exist message N"                            NoSuchMessage: a number outside the count
//   "Message N does not fit in R bytes"              TooLarge: Retrieve ran out of room
//   "The UIDL listing has a line longer than ...",   TooLarge
//   "The UIDL listing goes on past ..."
//   "The UIDL listing was cut short: ..."            ConnectionLost
//   "The connection closed before the end of message N: B bytes arrived"
//                                                    ConnectionLost: the text was cut short
//   "Message N is not received in time: B bytes in S s, less than 1024 bytes a second
//    after the first 60 s"                           TimedOut: the text came too slowly
//   "TLS failed: ..."                                Tls: the encrypted connection could not
//                                                    be set up, or the server's certificate
//                                                    was refused (the cause in plain words)
//   "The security setting N is none of ..."          BadSetting: a security setting outside 0..2
//   NO_CONNECTION_TEXT                               NoConnection: no connection was given
//
// Security (SetSecurity): SECURITY_NONE talks plain text, exactly as it always has;
// SECURITY_STARTTLS reads the greeting, sends "STLS" and, after its "+OK", runs the
// handshake on the same connection (a refusal fails Connect with the server's reply);
// SECURITY_TLS runs the handshake before the greeting. USER and PASS then go inside.
//
// Signing in with OAuth 2.0 (UseAccessTokens): Login sends CAPA (RFC 2449) for the SASL
// mechanisms, then AUTH (RFC 5034) with OAUTHBEARER when offered, XOAUTH2 otherwise (also
// when CAPA is refused), as TokenSignIn.h does it: the initial response only while the
// command stays within 255 bytes, then STAT. Failure texts beyond those above:
//   "The server offers no OAuth2 sign-in (its SASL mechanisms: ...)"  SignInRefused:
//                                                    nothing was sent
//   TokenSignIn.h's                                  Insecure, NoToken, SignInRefused, ...
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "mail/AccessToken.h"
#include "mail/Conversation.h"
#include "mail/MailboxSession.h"
#include "mail/Security.h"
#include "mail/Session.h"
#include "platform/Connection.h"
#include "platform/Tls.h"

// Bounds on what a UIDL listing may hold: its ids are kept whole, but the server's bytes
// are untrusted.
constexpr std::size_t UIDL_MAX_LINE = 64 * 1024;
constexpr std::size_t UIDL_SPARE_LINES = 1000;  // lines beyond the message count
constexpr std::size_t UIDL_MAX_BYTES = std::size_t{64} * 1024 * 1024;
// The most of a header that TOP reads.
constexpr std::size_t TOP_MAX_BYTES = HEADER_MAX_BYTES;

class CPopSession : public CMailboxSession {
public:
    // connection: the stream the session talks through, not yet connected; without one
    // every operation fails with NO_CONNECTION_TEXT. secure: the maker of the encrypted
    // stream that STLS and SSL/TLS wrap it in.
    explicit CPopSession(std::unique_ptr<platform::Connection> connection, platform::TlsFactory secure = nullptr);
    ~CPopSession() override;
    CPopSession(const CPopSession&) = delete;
    CPopSession& operator=(const CPopSession&) = delete;

    // Connects and reads the greeting; true when it begins with "+OK".
    bool Connect(const std::string& host, unsigned short port) override;
    // USER, PASS and STAT; true when all three replies begin with "+OK". Sets m_nCount
    // from the STAT reply (0 when it has no count); a failure leaves m_nCount as it was.
    // Nothing is sent when either command could not go out whole. With access tokens:
    // CAPA, AUTH and STAT instead, pass unused.
    bool Login(const std::string& user, const std::string& pass) override;
    bool UseAccessTokens(std::shared_ptr<AccessTokenSource> tokens) override
    {
        m_tokens = std::move(tokens);
        return true;
    }
    int Count() const override { return m_nCount; }
    // The size of message n from its LIST reply, 0 on any failure (Protocol for a
    // positive reply without a size).
    int GetSize(int n) override;
    // UIDL (RFC 1939): the lines of the listing of every message's unique id, each as the
    // server sent it ("1 whqtswO00WBw418f9t5JxYwZ"; a leading dot unstuffed), without the
    // status and end lines. False when the server refuses (GetError() has its reply) or
    // the listing does not arrive whole: a line longer than UIDL_MAX_LINE, more lines than
    // the count and UIDL_SPARE_LINES, or UIDL_MAX_BYTES in all fail it ("The UIDL listing
    // ..."), as a close or time-out does, and so does a listing that does not arrive
    // within the time-out and one second for each SESSION_LEAST_RATE bytes ("The UIDL
    // listing is not received in time: ...").
    bool UidlLines(std::vector<std::string>& lines);
    // The UIDL lines read as ParseUidListing reads them.
    bool ListUniqueIds(UidListing& listing) override;
    // RETR n into buffer (at most room bytes, NUL-terminated), the status line removed,
    // dot-stuffing kept, the text ending with the CR LF of its last line. A status line
    // that does not begin with "+OK" fails at once. The text fails, and the connection
    // is closed, when it is cut short (a close before the end line, whether plain or in
    // TLS), runs out of room, or does not arrive within the time-out and one second for
    // each SESSION_LEAST_RATE bytes. A success leaves GetError() as it was. *length,
    // when given, receives the number of text bytes written (without the NUL); after a
    // failure the buffer holds what arrived, NUL-terminated. Of bytes that arrive after
    // the end line, the next reply gets at most a session buffer's worth. grow: as
    // CMailboxSession::RoomGrower says.
    bool Retrieve(int n, char* buffer, std::size_t room, std::size_t* length = nullptr,
                  const RoomGrower& grow = nullptr) override;
    // TOP n 0: the header of message n, as Retrieve reads a text (and failing as it does),
    // dot-stuffing undone, at most TOP_MAX_BYTES ("Message N does not fit in R bytes"
    // beyond that). The mailbox stays as it is.
    bool Top(int n, std::string& header);
    bool Header(int n, std::string& header) override { return Top(n, header); }
    bool PasswordWentInPlain() const override { return m_bPassInPlain; }
    // Closes the connection at once; no logout command is sent. Safe to call twice.
    void Close() override { m_talk.Close(); }
    bool IsConnected() const override { return m_talk.IsOpen(); }
    std::string GetError() const override { return m_talk.Text(); }
    FailureKind GetFailureKind() const override { return m_talk.Kind(); }

    // The bound on every wait; SESSION_TIMEOUT_MS unless a caller (a test) changes it.
    void SetTimeout(int milliseconds) { m_talk.SetTimeout(milliseconds); }
    // The least rate of a text past the time-out; SESSION_LEAST_RATE unless a test changes it.
    void SetLeastRate(int bytesPerSecond) { m_talk.SetLeastRate(bytesPerSecond); }

    // How Connect secures the connection (SECURITY_NONE unless set) and, when fingerprint
    // is not empty, the SHA-256 of the one certificate the server may show. Set before
    // Connect.
    void SetSecurity(unsigned security, const std::string& fingerprint)
    {
        m_nSecurity = security;
        m_strFingerprint = fingerprint;
    }
    int m_nCount = 0;

private:
    // Reads one reply line; true when it begins with "+OK". Otherwise it fails as a
    // refusal of the kind given ("-ERR"), or as Protocol. reply, when given, gets the
    // line as it came.
    bool ReadReply(std::string* reply, FailureKind refusal);
    // STAT and the count from its reply.
    bool ReadCount();
    // CAPA, AUTH with a token and its exchange; true once the server accepted.
    bool SignIn(const std::string& user);
    // The mechanisms that CAPA's SASL line names, blank-separated; false when the server
    // names none (CAPA refused, or no SASL line).
    bool SaslMechanisms(std::string& offered);
    // Sends command (RETR or TOP of message n) and reads its text as Retrieve says.
    bool ReceiveText(const std::string& command, int n, char* buffer, std::size_t room, std::size_t* length,
                     const RoomGrower& grow);

    CConversation m_talk;
    std::shared_ptr<AccessTokenSource> m_tokens;  // signs in with OAuth 2.0 when set
    std::string m_strHost;                        // the server as Connect reached it
    unsigned short m_nPort = 0;
    unsigned m_nSecurity = SECURITY_NONE;
    std::string m_strFingerprint;
    bool m_bPassInPlain = false;
};
