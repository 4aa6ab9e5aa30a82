#include "check/ConnectionTrial.h"

#include <optional>

#include "base/Format.h"
#include "base/Loopback.h"
#include "base/Utf8.h"
#include "check/Forwarding.h"
#include "check/MailboxCheck.h"
#include "mail/Session.h"
#include "text/Texts.h"

namespace {

// Why a trial failed, by its kind; none where the session's own text says it best.
std::optional<TextId> WhyOf(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Resolve: return TXT_TRIAL_WHY_RESOLVE;
    case FailureKind::Connect: return TXT_TRIAL_WHY_CONNECT;
    case FailureKind::TimedOut: return TXT_TRIAL_WHY_TIMED_OUT;
    case FailureKind::Tls: return TXT_TRIAL_WHY_TLS;
    case FailureKind::LoginRefused: return TXT_TRIAL_WHY_LOGIN;
    case FailureKind::Insecure: return TXT_TRIAL_WHY_INSECURE;
    case FailureKind::Protocol: return TXT_TRIAL_WHY_PROTOCOL;
    case FailureKind::ConnectionLost: return TXT_TRIAL_WHY_CLOSED;
    case FailureKind::Refused: return TXT_TRIAL_WHY_REFUSED;
    case FailureKind::SignInRefused: return TXT_TRIAL_WHY_SIGN_IN_REFUSED;
    case FailureKind::NoToken: return TXT_TRIAL_WHY_NO_TOKEN;
    case FailureKind::SignInNeeded: return TXT_TRIAL_WHY_SIGN_IN_NEEDED;
    case FailureKind::OAuthRequired: return TXT_TRIAL_WHY_OAUTH_REQUIRED;
    default: return std::nullopt;
    }
}

// What a connection that worked says of its encryption: encrypted, or not, and whether
// the password crossed the network so; nothing of one to another machine without a login.
std::optional<TextId> EncryptionOf(const TrialResult& result, const std::string& server)
{
    if (result.encrypted)
        return TXT_TRIAL_ENCRYPTED;
    if (result.plainPassword)
        return TXT_TRIAL_PLAIN_PASSWORD;
    if (IsLoopbackHost(server))
        return TXT_TRIAL_UNENCRYPTED_HERE;
    return std::nullopt;
}

// The most of a session's text the message box shows: a server's reply may run to a
// whole buffer.
constexpr std::size_t kDetailUnits = 400;

// The session's text without the line ends it may close with, within kDetailUnits.
std::string Details(const std::string& failure)
{
    const std::size_t end = failure.find_last_not_of("\r\n");
    return FitUtf16Units(failure.substr(0, end == std::string::npos ? 0 : end + 1), kDetailUnits);
}

}  // namespace

TrialResult CMailboxCheck::TryMailbox()
{
    const MailSettings& s = m_settings;
    TrialResult result;
    const std::unique_ptr<CMailboxSession> session =
        m_services.session ? m_services.session(NewConnection(), m_services.secure, s) : nullptr;
    if (!session) {
        result.failure = NO_CONNECTION_TEXT;
        result.kind = FailureKind::NoConnection;
        return result;
    }
    // Signed in as the check signs in: a login with OAuth2 gets its tokens.
    const std::shared_ptr<AccessTokenSource> tokens = Tokens(MailboxSignIn(s));
    const bool signInTaken = !tokens || session->UseAccessTokens(tokens);
    result.connected = session->Connect(s.m_strServer, static_cast<unsigned short>(s.m_nPortPOP));
    if (result.connected) {
        result.encrypted = s.m_nSecurityPOP != 0;
        result.loggedIn = signInTaken && session->Login(s.m_strUser, s.m_strPass);
        result.plainPassword = session->PasswordWentInPlain();
        result.count = session->Count();
    }
    if (!result.loggedIn) {
        result.failure = signInTaken ? session->GetError() : "The mailbox's protocol signs in by password alone here";
        result.kind = signInTaken ? session->GetFailureKind() : FailureKind::BadSetting;
    }
    session->Close();  // no logout, as after a check: nothing of the mailbox changes
    return result;
}

TrialResult CMailboxCheck::TrySmtp()
{
    const MailSettings& s = m_settings;
    TrialResult result;
    const std::unique_ptr<CSmtpSession> session = NewSmtpSession();
    result.loginSet = !s.m_strUserSmtp.empty();
    // The greeting, the encryption, EHLO (HELO with neither encryption nor login) and the
    // login are all inside Connect; the session ends there, before any MAIL FROM.
    result.connected = session->Connect(s.m_strServerSmtp, s.m_nPortSmtp, FORWARD_HELO_NAME);
    result.loggedIn = result.connected;
    result.encrypted = result.connected && s.m_nSecuritySmtp != 0;
    if (!result.connected) {
        result.failure = session->GetError();
        result.kind = session->GetFailureKind();
        // A login refused, or held back from a plain connection, comes after the server
        // answered.
        result.connected = result.kind == FailureKind::LoginRefused || result.kind == FailureKind::Insecure;
    }
    return result;
}

TrialReport ReportOf(TrialTarget target, const MailSettings& settings, const TrialResult& result)
{
    const bool mailbox = target == TrialTarget::Mailbox;
    const std::string& server = mailbox ? settings.m_strServer : settings.m_strServerSmtp;
    const int port = mailbox ? static_cast<int>(settings.m_nPortPOP) : settings.m_nPortSmtp;
    TrialReport report;
    report.worked = result.loggedIn;
    if (result.loggedIn) {
        if (mailbox)
            report.message = StrFormat(CountedText(TXT_TRIAL_MAILBOX_OK, result.count).c_str(), server.c_str(),
                                       result.count);
        else
            report.message = StrFormat(Text(result.loginSet ? TXT_TRIAL_SMTP_OK : TXT_TRIAL_SMTP_OK_NO_LOGIN).c_str(),
                                       server.c_str());
        if (const std::optional<TextId> encryption = EncryptionOf(result, server))
            report.message += "\n" + Text(*encryption);
        return report;
    }
    report.message = result.connected ? StrFormat(Text(TXT_TRIAL_NO_LOGIN).c_str(), server.c_str())
                                      : StrFormat(Text(TXT_TRIAL_NO_CONNECTION).c_str(), server.c_str(), port);
    if (const std::optional<TextId> why = WhyOf(result.kind))
        report.message += "\n" + Text(*why);
    if (const std::string details = Details(result.failure); !details.empty())
        report.message += "\n\n" + StrFormat(Text(TXT_TRIAL_DETAILS).c_str(), details.c_str());
    return report;
}
