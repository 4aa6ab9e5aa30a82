#include "app/CheckFailureWording.h"

namespace {

// A sign-in's failure in the error state's words; TXT_COUNT for any other kind.
TextId SignInWording(FailureKind kind)
{
    switch (kind) {
    case FailureKind::SignInRefused:
        return TXT_ERROR_SIGN_IN;
    case FailureKind::NoToken:
        return TXT_ERROR_NO_TOKEN;
    case FailureKind::SignInNeeded:
        return TXT_ERROR_SIGN_IN_AGAIN;
    case FailureKind::OAuthRequired:
        return TXT_ERROR_WANTS_OAUTH;
    default:
        return TXT_COUNT;
    }
}

}  // namespace

TextId ForwardFailureWording(const CheckResult& result)
{
    const TextId signIn = SignInWording(result.forwardFailureKind);
    return signIn != TXT_COUNT ? signIn : TXT_ERROR_FORWARD;
}

TextId CheckFailureWording(const CheckResult& result)
{
    if (const TextId signIn = SignInWording(result.failureKind); signIn != TXT_COUNT)
        return signIn;
    switch (result.failureKind) {
    case FailureKind::Tls:
        return TXT_ERROR_TLS;
    case FailureKind::LoginRefused:
        return TXT_ERROR_LOGIN;
    case FailureKind::Resolve:
    case FailureKind::Connect:
        return TXT_ERROR_NO_SERVER;
    default:
        // Whatever else kept the check from the server is no word about the password:
        // before the greeting the server was not reached, after it the log tells.
        return result.outcome == CheckOutcome::NotConnected ? TXT_ERROR_NO_SERVER : TXT_ERROR_CHECK;
    }
}
