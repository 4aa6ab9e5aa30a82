#pragma once
// How the mail sessions secure their connection: the values of "securityPOP" and
// "securitySmtp" (CConversation::Connect and StartTls wrap a plain connection in TLS),
// and what counts as a loopback peer (the one place where SMTP credentials may go over
// plain text).
#include <string>

#include "base/Loopback.h"

constexpr unsigned SECURITY_NONE = 0;      // plain text, as always
constexpr unsigned SECURITY_STARTTLS = 1;  // plain greeting, then STLS or STARTTLS and TLS inside
constexpr unsigned SECURITY_TLS = 2;       // TLS from the first byte (ports 995 and 465)

// The text for a security setting outside 0..2: nothing is sent rather than guess.
std::string UnknownSecurityText(unsigned security);

// What a session that is to encrypt fails with when it was given no encrypted stream.
constexpr char NO_TLS_TEXT[] = "TLS failed: no encrypted stream is at hand";
