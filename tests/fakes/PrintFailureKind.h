/*
 * Streams the enumerator's own spelling for GoogleTest, which finds PrintTo by argument-dependent
 * lookup.
 */
#pragma once
// A FailureKind by its name in the message of a failed expectation.
#include <ostream>

#include "mail/FailureKind.h"

inline void PrintTo(FailureKind kind, std::ostream* out)
{
    // Without a default label, a compiler that warns about unhandled enumerators can point out a
    // kind missing from the list; an unlisted value reaches the numeric line below.
    switch (kind) {
// QUILLBOX_KIND(Tls) prints "Tls" and returns, so label and text cannot drift apart.
#define QUILLBOX_KIND(name)   \
    case FailureKind::name:   \
        *out << #name;        \
        return;
        QUILLBOX_KIND(None)
        QUILLBOX_KIND(Resolve)
        QUILLBOX_KIND(Connect)
        QUILLBOX_KIND(TimedOut)
        QUILLBOX_KIND(Tls)
        QUILLBOX_KIND(LoginRefused)
        QUILLBOX_KIND(Refused)
        QUILLBOX_KIND(Protocol)
        QUILLBOX_KIND(ConnectionLost)
        QUILLBOX_KIND(TooLarge)
        QUILLBOX_KIND(NoSuchMessage)
        QUILLBOX_KIND(BadArgument)
        QUILLBOX_KIND(Insecure)
        QUILLBOX_KIND(BadSetting)
        QUILLBOX_KIND(NoConnection)
        QUILLBOX_KIND(Cancelled)
        QUILLBOX_KIND(Storage)
        QUILLBOX_KIND(SignInRefused)
        QUILLBOX_KIND(NoToken)
        QUILLBOX_KIND(SignInNeeded)
        QUILLBOX_KIND(OAuthRequired)
#undef QUILLBOX_KIND
    }
    *out << "FailureKind " << static_cast<int>(kind);
}
