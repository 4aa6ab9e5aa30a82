#include "mail/SmtpSession.h"

#include <algorithm>
#include <cctype>

#include "base/Base64.h"
#include "base/Deadline.h"
#include "base/Format.h"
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

// "250-..." continues a reply; "250 ..." (or anything else) is its last line.
bool ContinuesReply(const std::string& line)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return line.size() >= 4 && digit(line[0]) && digit(line[1]) && digit(line[2]) && line[3] == '-';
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
    : m_buffer{}, m_socket(std::move(connection)), m_tlsFactory(std::move(secure))
{
}

CSmtpSession::~CSmtpSession()
{
    if (m_socket)
        m_socket->Close();
}

bool CSmtpSession::Connect(const std::string& host, unsigned short port, const std::string& heloName)
{
    m_reader.Reset();
    m_bSecured = false;
    if (!m_socket) {
        m_strReply = NO_CONNECTION_TEXT;
        return false;
    }
    if (!ConnectSecured(m_socket, m_nSecurity, m_tlsFactory, {host, m_strFingerprint}, port, m_nTimeoutMs, "\n",
                        m_strReply))
        return false;
    m_bSecured = m_nSecurity == SECURITY_TLS;
    if (!ReadReply("220"))
        return false;
    if (m_nSecurity == SECURITY_NONE && m_strUser.empty())
        return SendCommand("HELO " + heloName) && ReadReply("250");
    if (!Hello(heloName))
        return false;
    if (m_nSecurity == SECURITY_STARTTLS && (!StartTls(host) || !Hello(heloName)))
        return false;
    return m_strUser.empty() || Login(host);
}

bool CSmtpSession::Hello(const std::string& heloName)
{
    return SendCommand("EHLO " + heloName) && ReadReply("250");
}

bool CSmtpSession::StartTls(const std::string& host)
{
    // Sent whether or not EHLO named it: a server without it says so in its own words.
    if (!SendCommand("STARTTLS") || !ReadReply("220"))
        return false;
    // Bytes that came after the "220" in plain text are nobody's word: dropped.
    m_reader.Reset();
    m_bSecured = StartTlsInPlace(m_socket, m_tlsFactory, {host, m_strFingerprint}, m_nTimeoutMs, m_strReply);
    return m_bSecured;
}

bool CSmtpSession::Login(const std::string& host)
{
    if (!m_bSecured && !IsLoopbackAddress(m_socket->PeerAddress())) {
        m_strReply = "The SMTP login is not sent: the connection to " + host +
                     " is not encrypted (choose STARTTLS or SSL/TLS)";
        return false;
    }
    const std::string offered = OfferedMechanisms();
    const bool loginOnly = offered.find(" LOGIN ") != std::string::npos && offered.find(" PLAIN ") == std::string::npos;
    if (!loginOnly) {
        // RFC 4616: authorization identity empty, then user and password, NUL-separated.
        const std::string response = Base64Encode(std::string(1, '\0') + m_strUser + '\0' + m_strPass);
        return SendSecret("AUTH PLAIN " + response, "AUTH PLAIN") && ReadReply("235");
    }
    return SendCommand("AUTH LOGIN") && ReadReply("334") &&
           SendSecret(Base64Encode(m_strUser), "AUTH LOGIN user name") && ReadReply("334") &&
           SendSecret(Base64Encode(m_strPass), "AUTH LOGIN password") && ReadReply("235");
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
    if (!SendCommand("MAIL FROM:<" + from + ">") || !ReadReply("250"))
        return false;
    if (!SendCommand("RCPT TO:<" + to + ">") || !ReadReply("250"))
        return false;
    if (!SendCommand("DATA") || !ReadReply("354"))
        return false;
    if (!SendText(data, length))
        return GiveUp();
    // The end of data in a send of its own, nothing after it.
    if (!m_socket->SendAll(kEndOfData, sizeof kEndOfData - 1, m_nTimeoutMs)) {
        m_strReply = StrFormat("sending command %s is failed with WinSock error #%d", kEndOfData, m_socket->LastError());
        return GiveUp();
    }
    return ReadReply("250");
}

bool CSmtpSession::SendText(const char* data, std::size_t length)
{
    // The whole text within the time-out and the least rate, checked after each send,
    // which takes as much as the connection does at once.
    TransferDeadline transfer(m_nTimeoutMs, m_nLeastRate);
    auto send = [&](const char* bytes, std::size_t count) {
        while (count > 0) {
            // Each wait is the time-out, or less where the least rate ends the transfer
            // sooner (and a millisecond more, so that a wait that runs out has passed that end).
            const int left = transfer.Left();
            const int wait = std::min(m_nTimeoutMs - 1, left) + 1;
            const long sent = left > 0 ? m_socket->Send(bytes, count, wait) : -1;
            if (sent <= 0) {
                if (wait < m_nTimeoutMs && transfer.Left() == 0)
                    m_strReply = SlowTransferText("The message is not sent", transfer.MovedBytes(), transfer.ElapsedMs(),
                                                  m_nTimeoutMs, m_nLeastRate);
                else
                    m_strReply = StrFormat("send() failed with WinSock error #%d", m_socket->LastError());
                return false;
            }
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

bool CSmtpSession::SendSecret(const std::string& command, const char* shown)
{
    if (command.size() > static_cast<std::size_t>(SESSION_MAX_COMMAND)) {
        m_strReply = StrFormat("sending command %s is failed: longer than %d bytes", shown, SESSION_MAX_COMMAND);
        return false;
    }
    const std::string line = command + "\r\n";
    if (!m_socket->SendAll(line.data(), line.size(), m_nTimeoutMs)) {
        m_strReply = StrFormat("sending command %s is failed with WinSock error #%d", shown, m_socket->LastError());
        return GiveUp();
    }
    return true;
}

bool CSmtpSession::SendCommand(const std::string& command)
{
    if (command.size() > static_cast<std::size_t>(SESSION_MAX_COMMAND)) {
        m_strReply = StrFormat("sending command %s is failed: longer than %d bytes", VerbOf(command).c_str(), SESSION_MAX_COMMAND);
        return false;
    }
    // An address with a line break in it would smuggle in a command of its own.
    if (command.find_first_of("\r\n") != std::string::npos) {
        m_strReply = StrFormat("sending command %s is failed: it holds a line break", VerbOf(command).c_str());
        return false;
    }
    if (!m_socket) {
        m_strReply = NO_CONNECTION_TEXT;
        return false;
    }
    const std::string line = command + "\r\n";
    if (!m_socket->SendAll(line.data(), line.size(), m_nTimeoutMs)) {
        m_strReply = StrFormat("sending command %s is failed with WinSock error #%d", command.c_str(), m_socket->LastError());
        return GiveUp();
    }
    return true;
}

bool CSmtpSession::GiveUp()
{
    if (m_socket)
        m_socket->Close();
    m_reader.Reset();
    return false;
}

bool CSmtpSession::ReadReply(const char* code)
{
    // The whole reply must arrive within the time-out, so neither a silent server nor
    // one that trickles an endless reply can hold the session.
    const Deadline deadline(m_nTimeoutMs);
    std::string text;
    bool first = true;
    auto keep = [&](const std::string& line) {
        if (!first && text.size() < kMaxReplyText)
            text += ' ';
        if (text.size() < kMaxReplyText)
            text.append(ShownServerText(line), 0, kMaxReplyText - text.size());
        first = false;
    };
    bool expected = true;
    std::string line;
    m_replyLines.clear();
    for (;;) {
        const CLineReader::Result result = m_reader.ReadLine(*m_socket, line, deadline);
        if (result == CLineReader::Result::Failed) {
            m_strReply = StrFormat("recv() is failed with WinSock error #%d", m_socket->LastError());
            return GiveUp();
        }
        if (result == CLineReader::Result::Closed) {
            // A reply cut short by a close is no reply: it fails with what arrived.
            if (!line.empty())
                keep(line);
            m_strReply = text;
            return false;
        }
        keep(line);
        if (m_replyLines.size() < kMaxReplyLines)
            m_replyLines.push_back(line);
        if (line.compare(0, 3, code, 3) != 0)
            expected = false;
        if (!ContinuesReply(line))
            break;
    }
    m_strReply = text;
    return expected;
}
