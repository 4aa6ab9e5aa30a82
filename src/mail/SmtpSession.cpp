#include "mail/SmtpSession.h"

#include <algorithm>
#include <cctype>

#include "base/Base64.h"
#include "base/Deadline.h"
#include "base/Format.h"
#include "mail/Sasl.h"
#include "mail/TokenSignIn.h"
#include "mail/TransmissionText.h"

namespace {

// The end of data: the line end that closes the last line, a dot, a line end.
const char kEndOfData[] = "\r\n.\r\n";

// The most of a reply's text that is kept; further lines are read but not kept.
constexpr std::size_t kMaxReplyText = 4 * SESSION_BUFFER_SIZE;
// The most lines of a reply that are kept apart (an EHLO reply names a dozen extensions).
constexpr std::size_t kMaxReplyLines = 64;

// Runs of the text shorter than this (around a line end or a dot the text needed) are
// gathered into sends of their own; longer ones go out from the caller's bytes.
constexpr std::size_t kGathered = 16 * 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "250-..." continues a reply; "250 ..." (or anything else) is its last line.
bool ContinuesReply(const std::string& line)
{
    return line.size() >= 4 && IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2]) && line[3] == '-';
}

// An SMTP reply (RFC 5321, 4.2): its lines up to the last, whose text is the lines joined
// by one space (a bounded part of it); its lines go to lines, the first few dozen.
class SmtpReply final : public CReplyShape {
public:
    SmtpReply(const char* code, std::vector<std::string>& lines) : m_code(code), m_lines(lines) { m_lines.clear(); }

    Next Take(const std::string& line) override
    {
        if (m_taken > 0 && m_text.size() < kMaxReplyText)
            m_text += ' ';
        if (m_text.size() < kMaxReplyText)
            m_text.append(ShownServerText(line), 0, kMaxReplyText - m_text.size());
        ++m_taken;
        if (m_lines.size() < kMaxReplyLines)
            m_lines.push_back(line);
        m_expected = m_expected && line.compare(0, 3, m_code, 3) == 0;
        m_last = line;
        return ContinuesReply(line) ? Next::Line : Next::Complete;
    }
    std::string Text() const override { return m_text; }
    // The reply's last line, as it came.
    const std::string& Last() const { return m_last; }
    // Each line has the code asked for.
    bool Expected() const { return m_taken > 0 && m_expected; }
    // Its code says no: a transient or a permanent negative completion (4yz, 5yz).
    bool Negative() const
    {
        return m_last.size() >= 3 && (m_last[0] == '4' || m_last[0] == '5') && IsDigit(m_last[1]) && IsDigit(m_last[2]);
    }

private:
    const char* m_code;
    std::vector<std::string>& m_lines;
    std::string m_text;
    std::string m_last;
    std::size_t m_taken = 0;
    bool m_expected = true;
};

// RFC 4954: the AUTH command with its initial response is at most 512 bytes, CR LF in.
constexpr std::size_t kLongestAuthLine = 512;

// SMTP's frame of a SASL exchange (RFC 4954): "AUTH MECHANISM [RESPONSE]", answered by
// "235", a 4xx or 5xx refusal, or a continuation "334 CHALLENGE".
class SmtpSasl final : public CSaslFraming {
public:
    SmtpSasl(CConversation& talk, std::vector<std::string>& lines) : m_talk(talk), m_lines(lines) {}

    std::string Command(const std::string& mechanism, const std::string* initial) const override
    {
        return "AUTH " + mechanism + (initial ? " " + *initial : std::string());
    }
    std::size_t LongestInitialLine() const override { return kLongestAuthLine; }
    Answer Read(std::string& challenge) override
    {
        SmtpReply reply("235", m_lines);
        if (!m_talk.ReadReply(reply))
            return Answer::Failed;
        if (reply.Expected())
            return Answer::Accepted;
        if (reply.Negative())
            return Answer::Refused;
        const std::string& last = reply.Last();
        if (last.compare(0, 3, "334") == 0 && (last.size() == 3 || last[3] == ' ')) {
            challenge = last.size() > 4 ? last.substr(4) : std::string();
            return Answer::Challenge;
        }
        m_talk.GiveUp(FailureKind::Protocol, reply.Text());
        return Answer::Failed;
    }

private:
    CConversation& m_talk;
    std::vector<std::string>& m_lines;
};

// A refusal of the password that says the server takes none (RFC 3463 codes of the large
// providers: 5.7.30 "basic authentication is not supported", 5.7.139 "basic
// authentication is disabled").
bool RefusesPasswords(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        for (const char* code : {" 5.7.30 ", " 5.7.139 "})
            if ((line + " ").find(code) != std::string::npos)
                return true;
    return false;
}

// The text without the blanks around it.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The part of a command a failure text shows when the whole is not to be sent:
// "MAIL FROM:", "RCPT TO:", "HELO".
std::string VerbOf(const std::string& command)
{
    const std::size_t bracket = command.find('<');
    if (bracket != std::string::npos)
        return command.substr(0, bracket);
    return command.substr(0, command.find(' '));
}

}  // namespace

CSmtpSession::CSmtpSession(std::unique_ptr<platform::Connection> connection, platform::TlsFactory secure)
    : m_talk(std::move(connection), std::move(secure), CLineReader::LineEnd::Lf)
{
}

CSmtpSession::~CSmtpSession() = default;

bool CSmtpSession::Connect(const std::string& host, unsigned short port, const std::string& heloName)
{
    const platform::TlsPeer peer{host, m_strFingerprint};
    if (!m_talk.Connect(peer, port, m_nSecurity, "\n") || !ReadReply("220"))
        return false;
    const bool login = !m_strUser.empty() || m_tokens;
    if (m_nSecurity == SECURITY_NONE && !login)
        return SendCommand("HELO " + heloName) && ReadReply("250");
    if (!Hello(heloName))
        return false;
    if (m_nSecurity == SECURITY_STARTTLS && (!StartTls(peer) || !Hello(heloName)))
        return false;
    return !login || Login(host, port);
}

bool CSmtpSession::Hello(const std::string& heloName) { return SendCommand("EHLO " + heloName) && ReadReply("250"); }

bool CSmtpSession::StartTls(const platform::TlsPeer& peer)
{
    // Sent whether or not EHLO named it: a server without it says so in its own words.
    return SendCommand("STARTTLS") && ReadReply("220") && m_talk.StartTls(peer);
}

bool CSmtpSession::Login(const std::string& host, unsigned short port)
{
    if (m_tokens)
        return SignIn(host, port);
    if (!m_talk.IsSecured() && !IsLoopbackAddress(m_talk.PeerAddress()))
        return m_talk.Fail(FailureKind::Insecure, "The SMTP login is not sent: the connection to " + host +
                                                      " is not encrypted (choose STARTTLS or SSL/TLS)");
    const std::string offered = OfferedMechanisms();
    const bool plain = offered.find(" PLAIN ") != std::string::npos;
    const bool login = offered.find(" LOGIN ") != std::string::npos;
    if (!plain && !login && OffersOAuth(offered))
        return m_talk.Fail(FailureKind::OAuthRequired,
                           "The SMTP login is not sent: the server takes no password, only an OAuth2 sign-in "
                           "(its AUTH mechanisms: " + ShownServerText(Trimmed(offered)) + ")");
    const FailureKind refused = FailureKind::LoginRefused;
    bool accepted;
    if (!(login && !plain)) {
        // RFC 4616: authorization identity empty, then user and password, NUL-separated.
        const std::string response = Base64Encode(std::string(1, '\0') + m_strUser + '\0' + m_strPass);
        accepted = m_talk.Send("AUTH PLAIN " + response, "AUTH PLAIN", true) && ReadReply("235", refused);
    } else {
        accepted = SendCommand("AUTH LOGIN") && ReadReply("334", refused) &&
                   m_talk.Send(Base64Encode(m_strUser), "AUTH LOGIN user name", true) && ReadReply("334", refused) &&
                   m_talk.Send(Base64Encode(m_strPass), "AUTH LOGIN password", true) && ReadReply("235", refused);
    }
    if (!accepted && m_talk.Kind() == refused && RefusesPasswords(m_replyLines))
        return m_talk.Refuse(FailureKind::OAuthRequired);
    return accepted;
}

bool CSmtpSession::SignIn(const std::string& host, unsigned short port)
{
    const SignInAccount account{m_strUser, host, port};
    if (!MaySignIn(m_talk, account))
        return false;
    const std::string offered = OfferedMechanisms();
    if (!offered.empty() && !OffersOAuth(offered))
        return m_talk.Fail(FailureKind::SignInRefused,
                           "The server offers no OAuth2 sign-in (its AUTH mechanisms: " + ShownServerText(Trimmed(offered)) + ")");
    SmtpSasl framing(m_talk, m_replyLines);
    return SignInWithToken(m_talk, framing, ChooseOAuthMechanism(offered), account, *m_tokens);
}

std::string CSmtpSession::OfferedMechanisms() const
{
    // "250-AUTH PLAIN LOGIN", or the older "250-AUTH=LOGIN".
    for (const std::string& line : m_replyLines) {
        if (line.size() < 9)
            continue;
        std::string keyword = line.substr(4, 5);
        for (char& c : keyword)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (keyword != "AUTH " && keyword != "AUTH=")
            continue;
        std::string mechanisms = " " + line.substr(9) + " ";
        for (char& c : mechanisms)
            c = c == '\t' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return mechanisms;
    }
    return {};
}

bool CSmtpSession::SendMail(const std::string& from, const std::string& to, const char* data, std::size_t length)
{
    const std::string mailFrom = "MAIL FROM:<" + from + ">";
    const std::string rcptTo = "RCPT TO:<" + to + ">";
    // A transaction that cannot go out whole is not begun: no half of it is left open.
    if (!m_talk.CanSend(mailFrom, VerbOf(mailFrom)) || !m_talk.CanSend(rcptTo, VerbOf(rcptTo)))
        return false;
    if (!SendCommand(mailFrom) || !ReadReply("250"))
        return false;
    if (!SendCommand(rcptTo) || !ReadReply("250"))
        return false;
    if (!SendCommand("DATA") || !ReadReply("354"))
        return false;
    // The text, then the end of data in a send of its own, nothing after it.
    return SendText(data, length) && m_talk.SendBytes(kEndOfData, sizeof kEndOfData - 1, kEndOfData) &&
           ReadReply("250");
}

bool CSmtpSession::SendText(const char* data, std::size_t length)
{
    // The whole text within the time-out and the least rate, checked after each send,
    // which takes as much as the connection does at once.
    TransferDeadline transfer(m_talk.Timeout(), m_talk.LeastRate());
    auto send = [&](const char* bytes, std::size_t count) {
        while (count > 0) {
            const long sent = m_talk.SendText(bytes, count, transfer, "The message is not sent");
            if (sent < 0)
                return false;
            transfer.Moved(static_cast<std::size_t>(sent));
            bytes += sent;
            count -= static_cast<std::size_t>(sent);
        }
        return true;
    };
    // Long runs of the text go out straight from the caller's bytes, short pieces gathered.
    std::string gathered;
    auto sendGathered = [&]() {
        const bool sent = gathered.empty() || send(gathered.data(), gathered.size());
        gathered.clear();
        return sent;
    };
    return EmitTransmissionText(data, length,
                                [&](const char* bytes, std::size_t count) {
                                    if (count >= kGathered)
                                        return sendGathered() && send(bytes, count);
                                    if (gathered.size() + count > kGathered && !sendGathered())
                                        return false;
                                    gathered.append(bytes, count);
                                    return true;
                                }) &&
           sendGathered();
}

bool CSmtpSession::SendCommand(const std::string& command) { return m_talk.Send(command, VerbOf(command)); }

bool CSmtpSession::ReadReply(const char* code, FailureKind refusal)
{
    SmtpReply reply(code, m_replyLines);
    if (!m_talk.ReadReply(reply))
        return false;
    if (reply.Expected())
        return true;
    return m_talk.Refuse(reply.Negative() ? refusal : FailureKind::Protocol);
}
