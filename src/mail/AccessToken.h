#pragma once
// Where a sign-in with OAuth 2.0 gets its access token: a command the user gives, or the
// program's own sign-in with a provider. A session asks for one just before it signs in,
// and for a fresh one once when the server refuses it.
#include <string>

#include "mail/FailureKind.h"

struct AccessToken {
    std::string token;                     // the bearer token, when kind is None
    FailureKind kind = FailureKind::None;  // why there is none (NoToken, SignInNeeded, TimedOut, ...)
    std::string failure;                   // the same for the journal, in short; never a secret
};

class AccessTokenSource {
public:
    enum class Need {
        Current,  // the token at hand, or a new one where it is gone or about to expire
        Fresh,    // a new one: the server refused the last
    };
    virtual ~AccessTokenSource() = default;
    virtual AccessToken Fetch(Need need) = 0;
};
