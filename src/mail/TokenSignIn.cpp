#include "mail/TokenSignIn.h"

#include "base/Base64.h"
#include "base/Format.h"
#include "base/Loopback.h"

namespace {

enum class Outcome { Accepted, Refused, Failed };

// A line of the exchange: its bytes and CR LF in one send; a failure names it as shown.
bool SendLine(CConversation& talk, const std::string& line, const std::string& shown)
{
    const std::string bytes = line + "\r\n";
    return talk.SendBytes(bytes.data(), bytes.size(), shown);
}

class Exchange {
public:
    Exchange(CConversation& talk, CSaslFraming& framing, OAuthMechanism mechanism, const SignInAccount& account)
        : m_talk(talk), m_framing(framing), m_mechanism(mechanism), m_account(account),
          m_bare(framing.Command(MechanismName(mechanism), nullptr))
    {
    }

    // One exchange with token; reason gets what an error challenge said.
    Outcome Attempt(const std::string& token, std::string& reason)
    {
        const std::string response =
            Base64Encode(OAuthResponse(m_mechanism, m_account.user, token, m_account.host, m_account.port));
        const std::string withInitial = m_framing.Command(MechanismName(m_mechanism), &response);
        std::string challenge;
        CSaslFraming::Answer answer;
        if (withInitial.size() + 2 <= m_framing.LongestInitialLine()) {
            if (!SendLine(m_talk, withInitial, m_bare))
                return Outcome::Failed;
            answer = m_framing.Read(challenge);
        } else {
            // Too long for the command line: the server asks for it with an empty challenge.
            if (!SendLine(m_talk, m_bare, m_bare))
                return Outcome::Failed;
            answer = m_framing.Read(challenge);
            if (answer != CSaslFraming::Answer::Challenge)
                return Verdict(answer);
            if (!SendLine(m_talk, response, m_bare + " response"))
                return Outcome::Failed;
            answer = m_framing.Read(challenge);
        }
        if (answer == CSaslFraming::Answer::Challenge) {
            // An error challenge: the answer it asks for, and the verdict that follows.
            reason = ChallengeReason(challenge);
            if (!SendLine(m_talk, Base64Encode(OAuthErrorAnswer(m_mechanism)), m_bare + " response"))
                return Outcome::Failed;
            answer = m_framing.Read(challenge);
            if (answer == CSaslFraming::Answer::Challenge) {
                m_talk.GiveUp(FailureKind::Protocol, "The server challenged the sign-in again after its error "
                                                     "challenge was answered: " + ShownServerText(challenge));
                return Outcome::Failed;
            }
        }
        return Verdict(answer);
    }

private:
    static Outcome Verdict(CSaslFraming::Answer answer)
    {
        switch (answer) {
        case CSaslFraming::Answer::Accepted:
            return Outcome::Accepted;
        case CSaslFraming::Answer::Refused:
            return Outcome::Refused;
        default:
            return Outcome::Failed;
        }
    }

    CConversation& m_talk;
    CSaslFraming& m_framing;
    OAuthMechanism m_mechanism;
    const SignInAccount& m_account;
    std::string m_bare;  // the command without a response, also what failures show
};

// A token from tokens, or false with the conversation's failure set; refusal, when not
// empty, is the server's word on the token before, which the failure then names too.
bool Fetch(CConversation& talk, AccessTokenSource& tokens, AccessTokenSource::Need need, const std::string& refusal,
           std::string& token)
{
    AccessToken got = tokens.Fetch(need);
    if (got.kind != FailureKind::None)
        return talk.Fail(got.kind, refusal.empty() ? got.failure
                                                   : got.failure + " (after the server refused the token before: " +
                                                         refusal + ")");
    if (!IsBearerToken(got.token))
        return talk.Fail(FailureKind::NoToken,
                         "The access token is not one a server takes: a bearer token is letters, digits and "
                         "-._~+/ (then any =), at most " + std::to_string(OAUTH_MAX_TOKEN) + " bytes");
    token = std::move(got.token);
    return true;
}

}  // namespace

bool MaySignIn(CConversation& talk, const SignInAccount& account)
{
    if (!talk.IsOpen())
        return talk.Fail(FailureKind::NoConnection, NO_CONNECTION_TEXT);
    if (!talk.IsSecured() && !IsLoopbackAddress(talk.PeerAddress()))
        return talk.Fail(FailureKind::Insecure, "The sign-in is not sent: the connection to " + account.host +
                                                    " is not encrypted (choose STARTTLS or SSL/TLS)");
    if (const std::string why = WhyNoSignIn(account.user, account.host); !why.empty())
        return talk.Fail(FailureKind::BadArgument, "The sign-in is not sent: " + why);
    return true;
}

bool SignInWithToken(CConversation& talk, CSaslFraming& framing, OAuthMechanism mechanism,
                     const SignInAccount& account, AccessTokenSource& tokens)
{
    if (!MaySignIn(talk, account))
        return false;

    Exchange exchange(talk, framing, mechanism, account);
    std::string token;
    std::string refusal;  // the server's last refusal, with its reason
    for (const AccessTokenSource::Need need : {AccessTokenSource::Need::Current, AccessTokenSource::Need::Fresh}) {
        if (!Fetch(talk, tokens, need, refusal, token))
            return false;
        std::string reason;
        switch (exchange.Attempt(token, reason)) {
        case Outcome::Accepted:
            return true;
        case Outcome::Failed:
            // After a refusal the server's word says more than how the second try ended.
            if (!refusal.empty())
                return talk.Fail(FailureKind::SignInRefused,
                                 refusal + " (a second try with a fresh token failed: " + talk.Text() + ")");
            return false;
        case Outcome::Refused:
            break;
        }
        refusal = talk.Text() + (reason.empty() ? std::string() : " (the server's reason: " + reason + ")");
        // A server that closed the connection with its refusal takes no second try.
        if (!talk.IsOpen())
            break;
    }
    return talk.Fail(FailureKind::SignInRefused, refusal);
}
