#pragma once
// What kind of failure a session's or a check's failure text tells. The texts are for
// the journal and stay word for word; code that decides on a failure asks its kind.
enum class FailureKind {
    None,            // no failure: the text is a positive reply
    Resolve,         // the host name did not resolve
    Connect,         // no connection could be made (refused, unreachable)
    TimedOut,        // a wait ran out, or a text moved slower than the least rate
    Tls,             // the encrypted connection could not be set up, or its certificate was refused
    LoginRefused,    // the server refused the user name or the password
    Refused,         // the server answered a command with a refusal (-ERR, a 4xx or 5xx code)
    Protocol,        // the server answered outside its protocol
    ConnectionLost,  // the connection failed, or the server closed it, in mid-conversation
    TooLarge,        // a text or listing beyond what the program takes
    NoSuchMessage,   // a message number outside the mailbox: nothing was sent
    BadArgument,     // a command that cannot go out as one line (a line break, too long): nothing was sent
    Insecure,        // credentials held back from a connection that is not encrypted
    BadSetting,      // a setting outside its values: nothing was sent
    NoConnection,    // nothing to talk through: no connection given, or closed after a failure
    Cancelled,       // the check was cancelled (the program is ending)
    Storage,         // the program's own files failed it (the seen messages could not be kept)
    SignInRefused,   // the server did not accept the OAuth2 sign-in, with a fresh token either
    NoToken,         // no access token could be had: the token command failed, or the provider gave none
    SignInNeeded,    // the program's own sign-in with the provider is to be made (again): none is
                     // kept, or the provider no longer takes it
    OAuthRequired,   // the server takes no password: it wants an OAuth2 sign-in
};
