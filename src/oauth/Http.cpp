#include "oauth/Http.h"

#include <cctype>
#include <memory>

#include "base/Deadline.h"
#include "base/Format.h"
#include "base/Loopback.h"
#include "mail/Security.h"
#include "mail/Session.h"

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A number of digits (decimal, or hex for a chunk's size); false for none. One beyond any
// bound the client has reads as just beyond HTTP_MAX_BODY.
bool Number(const std::string& text, int base, std::size_t& value)
{
    value = 0;
    if (text.empty())
        return false;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                               : -1;
        if (digit < 0)
            return false;
        value = value > HTTP_MAX_BODY ? HTTP_MAX_BODY + 1
                                      : value * static_cast<std::size_t>(base) + static_cast<std::size_t>(digit);
    }
    return true;
}

// The bytes of one answer as they arrive, within the deadline.
class Incoming {
public:
    Incoming(platform::Connection& connection, const Deadline& deadline) : m_connection(connection), m_deadline(deadline) {}

    enum class Got { Some, Closed, Failed };
    // More bytes at the end of Bytes().
    Got More()
    {
        const int left = m_deadline.Left();
        if (left <= 0) {
            m_bTimedOut = true;
            return Got::Failed;
        }
        char buffer[8192];
        const long got = m_connection.Receive(buffer, sizeof buffer, left);
        if (got > 0) {
            m_bytes.append(buffer, static_cast<std::size_t>(got));
            return Got::Some;
        }
        if (got < 0)
            m_bTimedOut = m_connection.LastFailureCause() == platform::FailureCause::TimedOut;
        return got == 0 ? Got::Closed : Got::Failed;
    }
    std::string& Bytes() { return m_bytes; }
    bool TimedOut() const { return m_bTimedOut; }

private:
    platform::Connection& m_connection;
    const Deadline& m_deadline;
    std::string m_bytes;
    bool m_bTimedOut = false;
};

}  // namespace

CHttpClient::CHttpClient(platform::ConnectionFactory connect, platform::TlsFactory secure, int timeoutMs)
    : m_connect(std::move(connect)), m_secure(std::move(secure)), m_nTimeoutMs(timeoutMs)
{
}

bool CHttpClient::Fail(FailureKind kind, std::string text)
{
    m_kind = kind;
    m_strFailure = std::move(text);
    return false;
}

bool CHttpClient::PostForm(const std::string& address, const std::string& form, HttpResponse& response)
{
    response = HttpResponse{};
    m_kind = FailureKind::None;
    m_strFailure.clear();
    Url url;
    std::string why;
    if (!ParseUrl(address, url, why))
        return Fail(FailureKind::BadSetting, "The address " + ShownServerText(address) + " is no web address: " + why);
    const bool secure = url.scheme == "https";
    if (!secure && !IsLoopbackHost(url.host))
        return Fail(FailureKind::Insecure, "The address " + ShownServerText(address) +
                                               " is not https://: a sign-in goes to a provider encrypted only");
    const Deadline deadline(m_nTimeoutMs);
    std::unique_ptr<platform::Connection> connection = m_connect ? m_connect() : nullptr;
    if (!connection)
        return Fail(FailureKind::NoConnection, NO_CONNECTION_TEXT);
    if (secure) {
        if (!m_secure)
            return Fail(FailureKind::Tls, NO_TLS_TEXT);
        connection = m_secure(std::move(connection), platform::TlsPeer{url.host, ""});
    }
    const std::string host = ShownServerText(url.host);
    switch (connection->Connect(url.host, url.port, deadline.Left())) {
    case platform::ConnectResult::NotResolved:
        return Fail(FailureKind::Resolve,
                    StrFormat("The provider's %s could not be found (error %d)", host.c_str(), connection->LastError()));
    case platform::ConnectResult::NotConnected: {
        const platform::FailureCause cause = connection->LastFailureCause();
        return Fail(cause == platform::FailureCause::TimedOut  ? FailureKind::TimedOut
                    : cause == platform::FailureCause::Aborted ? FailureKind::Cancelled
                                                               : FailureKind::Connect,
                    StrFormat("No connection to the provider's %s (error %d)", host.c_str(), connection->LastError()));
    }
    case platform::ConnectResult::NotSecured:
        return Fail(FailureKind::Tls, connection->FailureText());
    case platform::ConnectResult::Connected:
        break;
    }
    const std::string request = "POST " + url.target + " HTTP/1.1\r\nHost: " + HostAndPort(url) +
                                "\r\nContent-Type: application/x-www-form-urlencoded\r\nAccept: application/json\r\n"
                                "User-Agent: Quillbox\r\nContent-Length: " + std::to_string(form.size()) +
                                "\r\nConnection: close\r\n\r\n" + form;
    if (!connection->SendAll(request.data(), request.size(), deadline.Left() > 0 ? deadline.Left() : 1)) {
        const bool cancelled = connection->LastFailureCause() == platform::FailureCause::Aborted;
        return Fail(cancelled ? FailureKind::Cancelled : FailureKind::ConnectionLost,
                    StrFormat("The provider's %s took no request (error %d)", host.c_str(), connection->LastError()));
    }
    const bool read = ReadResponse(*connection, url, deadline, response);
    connection->Close();
    return read;
}

bool CHttpClient::ReadResponse(platform::Connection& connection, const Url& url, const Deadline& deadline,
                               HttpResponse& response)
{
    Incoming incoming(connection, deadline);
    const std::string host = ShownServerText(url.host);
    auto cut = [&](const char* what) {
        if (incoming.TimedOut())
            return Fail(FailureKind::TimedOut, "The provider's " + host + " did not answer in time");
        if (connection.LastFailureCause() == platform::FailureCause::Aborted)
            return Fail(FailureKind::Cancelled, "The provider's " + host + " was not waited for: the check was cancelled");
        return Fail(FailureKind::ConnectionLost, "The provider's " + host + " " + what);
    };
    auto protocol = [&](const std::string& why) {
        return Fail(FailureKind::Protocol, "The provider's " + host + " answered outside HTTP: " + why);
    };
    std::string& bytes = incoming.Bytes();

    // The head; a 1xx answer's is skipped.
    std::size_t headEnd;
    for (;;) {
        while ((headEnd = bytes.find("\r\n\r\n")) == std::string::npos) {
            if (bytes.size() > HTTP_MAX_HEAD)
                return Fail(FailureKind::TooLarge, "The provider's " + host + " answered with a head of more than " +
                                                       std::to_string(HTTP_MAX_HEAD) + " bytes");
            if (incoming.More() != Incoming::Got::Some)
                return cut("closed the connection before its answer's head was whole");
        }
        if (bytes.compare(0, 5, "HTTP/") != 0 || bytes.size() < 12 || bytes[8] != ' ')
            return protocol("its answer begins with no status line");
        std::size_t status = 0;
        if (!Number(bytes.substr(9, 3), 10, status) || status < 100 || status > 599)
            return protocol("its status line holds no status code");
        response.status = static_cast<int>(status);
        if (status >= 200)
            break;
        bytes.erase(0, headEnd + 4);
    }
    const std::string head = bytes.substr(0, headEnd);
    bytes.erase(0, headEnd + 4);

    bool chunked = false;
    bool sized = false;
    std::size_t length = 0;
    std::size_t at = head.find("\r\n");
    while (at != std::string::npos) {
        const std::size_t next = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        at = next;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            return protocol("a header line holds no ':'");
        const std::string name = Lower(Trimmed(line.substr(0, colon)));
        const std::string value = Trimmed(line.substr(colon + 1));
        if (name == "content-length") {
            if (!Number(value, 10, length))
                return protocol("its Content-Length is no number");
            sized = true;
        } else if (name == "transfer-encoding") {
            chunked = Lower(value).find("chunked") != std::string::npos;
        } else if (name == "content-type") {
            response.contentType = Lower(Trimmed(value.substr(0, value.find(';'))));
        }
    }
    const std::string tooLarge = "The provider's " + host + " answered with a body of more than " +
                                 std::to_string(HTTP_MAX_BODY) + " bytes";

    if (chunked) {
        // Chunks, each "SIZE[;extension] CR LF DATA CR LF", up to the one of size 0.
        std::size_t offset = 0;
        for (;;) {
            std::size_t lineEnd;
            while ((lineEnd = bytes.find("\r\n", offset)) == std::string::npos) {
                if (bytes.size() - offset > 1024)
                    return protocol("a chunk's size line is too long");
                if (incoming.More() != Incoming::Got::Some)
                    return cut("closed the connection in the middle of its answer");
            }
            std::size_t size = 0;
            const std::string sizeText = Trimmed(bytes.substr(offset, lineEnd - offset));
            if (!Number(sizeText.substr(0, sizeText.find(';')), 16, size))
                return protocol("a chunk's size is no hex number");
            if (size == 0)
                break;
            if (response.body.size() + size > HTTP_MAX_BODY)
                return Fail(FailureKind::TooLarge, tooLarge);
            while (bytes.size() < lineEnd + 2 + size + 2)
                if (incoming.More() != Incoming::Got::Some)
                    return cut("closed the connection in the middle of its answer");
            response.body.append(bytes, lineEnd + 2, size);
            offset = lineEnd + 2 + size + 2;
        }
        return true;
    }
    if (sized) {
        if (length > HTTP_MAX_BODY)
            return Fail(FailureKind::TooLarge, tooLarge);
        while (bytes.size() < length)
            if (incoming.More() != Incoming::Got::Some)
                return cut("closed the connection in the middle of its answer");
        response.body = bytes.substr(0, length);
        return true;
    }
    // Neither: the body runs to the close.
    for (;;) {
        if (bytes.size() > HTTP_MAX_BODY)
            return Fail(FailureKind::TooLarge, tooLarge);
        const Incoming::Got got = incoming.More();
        if (got == Incoming::Got::Closed)
            break;
        if (got == Incoming::Got::Failed)
            return cut("did not end its answer");
    }
    response.body = bytes;
    return true;
}
