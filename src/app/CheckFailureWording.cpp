#include "app/CheckFailureWording.h"

TextId CheckFailureWording(const CheckResult& result)
{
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
