#pragma once
// One OAuth 2.0 sign-in over a protocol's SASL exchange (POP3 AUTH, SMTP AUTH, IMAP
// AUTHENTICATE), the same steps in each:
//   - nothing goes over a connection that is neither encrypted nor to this machine's
//     loopback, and no token is asked for there;
//   - the response goes with the command when the line stays within the protocol's
//     limit, else on the continuation line the server asks for it with;
//   - an error challenge is answered as the mechanism asks (XOAUTH2 an empty line,
//     OAUTHBEARER "AQ=="), so that the server ends the exchange with its verdict, and its
//     reason is kept for the failure text;
//   - a refusal is tried once more with a fresh token, on the same connection.
// The token goes on the wire only: no failure text ever holds it.
//
// Failure texts (the conversation's after a failure) and their kinds:
//   "The sign-in is not sent: the connection to HOST is not encrypted (choose STARTTLS
//    or SSL/TLS)"                                   Insecure
//   "The sign-in is not sent: ..."                   BadArgument (a user name or host that
//                                                    cannot go in a response)
//   the token source's failure                       its kind (NoToken, SignInNeeded, ...)
//   "The access token is not one a server takes: ..."  NoToken
//   the server's last reply, then " (the server's reason: REASON)" when an error
//   challenge gave one                               SignInRefused
//   the conversation's own failures (a send or receive, a reply outside the protocol)
#include <cstddef>
#include <string>

#include "mail/AccessToken.h"
#include "mail/Conversation.h"
#include "mail/Sasl.h"

// A protocol's side of the exchange: how its command reads and what its answers mean.
class CSaslFraming {
public:
    enum class Answer {
        Accepted,   // the server signed the client in
        Challenge,  // a continuation; challenge holds its text (Base64, may be empty)
        Refused,    // the server said no; the conversation's text is its reply
        Failed,     // no answer of the protocol; the conversation's failure says why
    };
    virtual ~CSaslFraming() = default;
    // The command that starts an exchange of mechanism, with initial (Base64) when not null.
    virtual std::string Command(const std::string& mechanism, const std::string* initial) const = 0;
    // The longest that command may be, with its CR LF, to carry the initial response.
    virtual std::size_t LongestInitialLine() const = 0;
    // Reads the server's answer to what was sent.
    virtual Answer Read(std::string& challenge) = 0;
};

// Who signs in, and the server as the client reached it (for OAUTHBEARER's fields).
struct SignInAccount {
    std::string user;
    std::string host;
    unsigned short port = 0;
};

// Whether a sign-in as account may go over talk's connection (the first two failures
// above); a session asks before its exchange's first command.
bool MaySignIn(CConversation& talk, const SignInAccount& account);

// Signs in as account with tokens' token by mechanism. True when the server accepted
// (the conversation's text is its reply); false with the failure as above.
bool SignInWithToken(CConversation& talk, CSaslFraming& framing, OAuthMechanism mechanism,
                     const SignInAccount& account, AccessTokenSource& tokens);
