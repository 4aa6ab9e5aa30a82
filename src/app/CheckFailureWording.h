#pragma once
// How the error state words a check that did not get through to the mail: by the kind
// of its failure, never by its text.
#include "check/MailboxCheck.h"
#include "text/Texts.h"

// The text (of TXT_ERROR_*, with %s for the mailbox's server) for a result whose outcome
// is NotConnected, NotLoggedIn or NotTracked.
TextId CheckFailureWording(const CheckResult& result);

// The text (with %s for the SMTP server) for a result whose forwarding pass failed: what
// kept it from the SMTP login where that was a sign-in's matter, the pass's failure
// otherwise.
TextId ForwardFailureWording(const CheckResult& result);
