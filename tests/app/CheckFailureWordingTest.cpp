// The error state's words for a check that did not get through, chosen by the kind of
// its failure: the failure's text is the journal's and decides nothing.
#include "app/CheckFailureWording.h"

#include <gtest/gtest.h>

namespace {

// Several rows differ in one respect only. "TLS failed" gives the TLS wording for the Tls kind but
// the no-server wording for Connect, and two replies with [AUTH] part into login and sign-in. The
// outcome counts as well: TimedOut means no server when the check never connected, but a general
// check error once it was logging in.
TEST(CheckFailureWording, FollowsTheKindNeverTheText)
{
    const struct {
        // Names the row in a failure message; it is not part of the result under test.
        const char* what;
        CheckOutcome outcome;
        FailureKind kind;
        // Copied into the result only to show that it has no influence on the wording.
        const char* failure;
        TextId wording;
    } cases[] = {
        {"no such host", CheckOutcome::NotConnected, FailureKind::Resolve, "gethostbyname(\"x\") failed with error 11001",
         TXT_ERROR_NO_SERVER},
        {"a refused connection", CheckOutcome::NotConnected, FailureKind::Connect, "connect() failed with error 111",
         TXT_ERROR_NO_SERVER},
        {"a silent server", CheckOutcome::NotConnected, FailureKind::TimedOut, "recv() is failed with WinSock error #110",
         TXT_ERROR_NO_SERVER},
        {"a refused certificate", CheckOutcome::NotConnected, FailureKind::Tls, "TLS failed: expired", TXT_ERROR_TLS},
        {"words of TLS, a refused connection", CheckOutcome::NotConnected, FailureKind::Connect, "TLS failed: or so it says",
         TXT_ERROR_NO_SERVER},
        {"a refused password", CheckOutcome::NotLoggedIn, FailureKind::LoginRefused, "-ERR [AUTH] no", TXT_ERROR_LOGIN},
        {"a mailbox in use", CheckOutcome::NotLoggedIn, FailureKind::Refused, "-ERR [IN-USE] locked", TXT_ERROR_CHECK},
        {"a login that timed out", CheckOutcome::NotLoggedIn, FailureKind::TimedOut, "recv() is failed", TXT_ERROR_CHECK},
        {"a listing cut short", CheckOutcome::NotTracked, FailureKind::ConnectionLost, "The UIDL listing was cut short",
         TXT_ERROR_CHECK},
        {"seen messages not kept", CheckOutcome::NotTracked, FailureKind::Storage, "disk full", TXT_ERROR_CHECK},
        {"a token refused twice", CheckOutcome::NotLoggedIn, FailureKind::SignInRefused, "-ERR [AUTH] failed",
         TXT_ERROR_SIGN_IN},
        {"a token command that failed", CheckOutcome::NotLoggedIn, FailureKind::NoToken, "exit code 2",
         TXT_ERROR_NO_TOKEN},
        {"a sign-in to make again", CheckOutcome::NotLoggedIn, FailureKind::SignInNeeded, "invalid_grant",
         TXT_ERROR_SIGN_IN_AGAIN},
        {"a server that wants OAuth2", CheckOutcome::NotLoggedIn, FailureKind::OAuthRequired, "5.7.30",
         TXT_ERROR_WANTS_OAUTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each row, so no field set for an earlier row carries over.
        CheckResult result;
        result.outcome = c.outcome;
        result.failureKind = c.kind;
        result.failure = c.failure;
        EXPECT_EQ(CheckFailureWording(result), c.wording);
    }
}

// Here the check itself got through and only the forwarding failed, so the wording comes from the
// separate forwardFailureKind. LoginRefused gets the general forwarding text, unlike in a failed
// check, where it has a login wording of its own.
TEST(CheckFailureWording, AFailedPassSaysWhenTheSmtpLoginWantsOAuth2OrASignIn)
{
    const std::pair<FailureKind, TextId> cases[] = {
        {FailureKind::None, TXT_ERROR_FORWARD},          // a message refused, say
        {FailureKind::LoginRefused, TXT_ERROR_FORWARD},  // the password refused: the journal says so
        {FailureKind::OAuthRequired, TXT_ERROR_WANTS_OAUTH},
        {FailureKind::SignInRefused, TXT_ERROR_SIGN_IN},
        {FailureKind::SignInNeeded, TXT_ERROR_SIGN_IN_AGAIN},
    };
    for (const auto& [kind, wording] : cases) {
        CheckResult result;
        // Changed is a successful outcome, which leaves forwardFailed and its kind as the only
        // signs of trouble.
        result.outcome = CheckOutcome::Changed;
        result.forwardFailed = true;
        result.forwardFailureKind = kind;
        // The kind is printed as its number to tell which row failed, as these rows carry no name.
        EXPECT_EQ(ForwardFailureWording(result), wording) << static_cast<int>(kind);
    }
}

}  // namespace
