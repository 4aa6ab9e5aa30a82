#pragma once
// The encrypted stream of the Linux program lives in a module of its own, loaded when a
// mailbox first asks for TLS, so that a program whose mailboxes use none never maps the
// TLS library. The module and the program come from one build: the module says which.
#include <string>

#include "platform/Tls.h"

namespace platform {

// The module's file, in the program's folder (a build tree) or in its installed folder.
extern const char TLS_MODULE_FILE[];

// What the module exports: the build it comes from, and its stream over inner (which
// the stream owns from then on; never null).
extern const char TLS_MODULE_BUILD_SYMBOL[];
extern const char TLS_MODULE_CREATE_SYMBOL[];
using TlsModuleCreate = TlsConnection* (*)(Connection* inner, const TlsPeer* peer);

// The factory of the module in folder. When it cannot be loaded (missing, damaged, of
// another build, or not fit to be the program's own: posix/OwnFiles.h, in which case
// none of its code runs), a factory whose streams refuse to connect with a failure text
// that says why, the journal's words for a missing TLS.
TlsFactory LoadTlsModule(const std::string& folder);

}  // namespace platform
