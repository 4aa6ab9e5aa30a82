#include "oauth/SignIn.h"

#include <map>
#include <vector>

#include "base/Base64.h"
#include "base/Deadline.h"
#include "base/Format.h"
#include "base/Loopback.h"
#include "base/Sha256.h"
#include "text/Texts.h"

namespace {

// The bytes of randomness in a state and in a verifier (43 characters of Base64url).
constexpr std::size_t kRandomBytes = 32;

// The most of a provider's error description a failure shows.
constexpr std::size_t kMostDescription = 300;

SignInResult Failed(FailureKind kind, std::string failure)
{
    SignInResult result;
    result.kind = kind;
    result.failure = std::move(failure);
    return result;
}

// Equal texts, compared in a time that does not tell how much of them matched.
bool SameSecret(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string HtmlEscaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string Shown(const std::string& text)
{
    std::string shown = ShownServerText(text);
    return shown.size() > kMostDescription ? shown.substr(0, kMostDescription) + "..." : shown;
}

// Whether address may be opened or posted to: https, or http to this machine's loopback.
bool Reachable(const std::string& address, std::string& why)
{
    Url url;
    if (!ParseUrl(address, url, why)) {
        why = "The provider's address " + ShownServerText(address) + " is no web address: " + why;
        return false;
    }
    if (url.scheme != "https" && !IsLoopbackHost(url.host)) {
        why = "The provider's address " + ShownServerText(address) + " is not https://";
        return false;
    }
    return true;
}

}  // namespace

bool MakeSignInRequest(const OAuthProvider& provider, const std::string& redirectUri,
                       const std::function<bool(std::size_t, std::string&)>& random, SignInRequest& request,
                       std::string& why)
{
    request = SignInRequest{};
    if (!Reachable(provider.authorizeUrl, why))
        return false;
    std::string stateBytes, verifierBytes;
    if (!random || !random(kRandomBytes, stateBytes) || !random(kRandomBytes, verifierBytes) ||
        stateBytes.size() != kRandomBytes || verifierBytes.size() != kRandomBytes) {
        why = "No random bytes for the sign-in";
        return false;
    }
    request.state = Base64UrlEncode(stateBytes);
    request.verifier = Base64UrlEncode(verifierBytes);
    request.challenge = Base64UrlEncode(Sha256(request.verifier));
    request.redirectUri = redirectUri;
    std::vector<std::pair<std::string, std::string>> fields = {
        {"response_type", "code"},         {"client_id", provider.clientId},     {"redirect_uri", redirectUri},
        {"scope", provider.scopes},        {"state", request.state},             {"code_challenge", request.challenge},
        {"code_challenge_method", "S256"},
    };
    fields.insert(fields.end(), provider.authorizeParameters.begin(), provider.authorizeParameters.end());
    const char joint = provider.authorizeUrl.find('?') == std::string::npos ? '?' : '&';
    request.address = provider.authorizeUrl + joint + FormEncode(fields);
    return true;
}

COAuthSignIn::COAuthSignIn(SignInServices services) : m_services(std::move(services)) {}

void COAuthSignIn::Cancel()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bCancelled = true;
    if (m_listener)
        m_listener->Abort();
}

SignInResult COAuthSignIn::Run(const OAuthProvider& provider, int timeoutMs)
{
    if (provider.clientId.empty())
        return Failed(FailureKind::BadSetting, "No client id is set");
    std::string why;
    if (!Reachable(provider.tokenUrl, why))
        return Failed(FailureKind::BadSetting, why);
    std::unique_ptr<platform::LoopbackListener> listener = m_services.listen ? m_services.listen() : nullptr;
    int error = 0;
    if (!listener || !listener->Listen(error))
        return Failed(FailureKind::Connect, StrFormat("No loopback port to take the answer on (error %d)", error));
    struct Watch {
        COAuthSignIn& signIn;
        Watch(COAuthSignIn& s, platform::LoopbackListener* listener) : signIn(s)
        {
            const std::lock_guard<std::mutex> lock(signIn.m_mutex);
            signIn.m_listener = listener;
            if (signIn.m_bCancelled)
                listener->Abort();
        }
        ~Watch()
        {
            const std::lock_guard<std::mutex> lock(signIn.m_mutex);
            signIn.m_listener = nullptr;
        }
    } watch(*this, listener.get());

    SignInRequest request;
    if (!MakeSignInRequest(provider, "http://127.0.0.1:" + std::to_string(listener->Port()) + "/", m_services.random,
                           request, why))
        return Failed(why == "No random bytes for the sign-in" ? FailureKind::NoToken : FailureKind::BadSetting, why);
    if (m_services.openBrowser)
        m_services.openBrowser(request.address);

    const Deadline deadline(timeoutMs);
    const std::string late = StrFormat("The sign-in was not finished within %d s", (timeoutMs + 999) / 1000);
    for (;;) {
        if (m_bCancelled)
            return Failed(FailureKind::Cancelled, "The sign-in was cancelled");
        const int left = deadline.Left();
        if (left <= 0)
            return Failed(FailureKind::TimedOut, late);
        std::unique_ptr<platform::Connection> browser = listener->Accept(left);
        if (!browser)
            continue;  // the time-out, a cancel or a failed accept: the checks above say which
        std::string code, failure;
        switch (ReadAnswer(*browser, request.state, code, failure)) {
        case Answered::NotFound:
            Reply(*browser, 404, "");
            continue;
        case Answered::Foreign:
            Reply(*browser, 400, Text(TXT_SIGN_IN_PAGE_FOREIGN));
            continue;
        case Answered::Broken:
            Reply(*browser, 400, StrFormat(Text(TXT_SIGN_IN_PAGE_FAILED).c_str(), failure.c_str()));
            return Failed(FailureKind::Protocol, failure);
        case Answered::Refused:
            Reply(*browser, 200, StrFormat(Text(TXT_SIGN_IN_PAGE_FAILED).c_str(), failure.c_str()));
            return Failed(FailureKind::SignInRefused, failure);
        case Answered::Code:
            break;
        }
        CHttpClient http(m_services.connect, m_services.secure, m_services.httpTimeoutMs);
        SignInResult result = RedeemCode(http, provider, code, request.verifier, request.redirectUri);
        Reply(*browser, 200,
              result.kind == FailureKind::None ? Text(TXT_SIGN_IN_PAGE_DONE)
                                               : StrFormat(Text(TXT_SIGN_IN_PAGE_FAILED).c_str(), result.failure.c_str()));
        return result;
    }
}

COAuthSignIn::Answered COAuthSignIn::ReadAnswer(platform::Connection& connection, const std::string& state,
                                                std::string& code, std::string& failure)
{
    // The head of one request, whole, within its bound; what is not one is no answer.
    const Deadline deadline(SIGN_IN_REQUEST_TIMEOUT_MS);
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
        char buffer[4096];
        const int left = deadline.Left();
        const long got = left > 0 ? connection.Receive(buffer, sizeof buffer, left) : -1;
        if (got <= 0 || head.size() + static_cast<std::size_t>(got) > SIGN_IN_MAX_REQUEST)
            return Answered::NotFound;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    const std::size_t space = line.find(' ');
    const std::size_t last = line.rfind(' ');
    if (space == std::string::npos || last == space || line.compare(0, space, "GET") != 0)
        return Answered::NotFound;
    const std::string target = line.substr(space + 1, last - space - 1);
    const std::size_t question = target.find('?');
    if (target.substr(0, question) != "/")
        return Answered::NotFound;
    std::map<std::string, std::string> fields;
    if (question == std::string::npos || !ParseQuery(target.substr(question + 1), fields))
        return Answered::Foreign;
    const auto given = fields.find("state");
    if (given == fields.end() || !SameSecret(given->second, state))
        return Answered::Foreign;
    if (const auto refused = fields.find("error"); refused != fields.end()) {
        const auto description = fields.find("error_description");
        failure = "The provider refused the sign-in: " + Shown(refused->second) +
                  (description == fields.end() || description->second.empty() ? std::string()
                                                                               : " (" + Shown(description->second) + ")");
        return Answered::Refused;
    }
    const auto found = fields.find("code");
    if (found == fields.end() || found->second.empty()) {
        failure = "The provider's answer carries no code";
        return Answered::Broken;
    }
    code = found->second;
    return Answered::Code;
}

void COAuthSignIn::Reply(platform::Connection& connection, int status, const std::string& message)
{
    const char* reason = status == 200 ? "OK" : status == 400 ? "Bad Request" : "Not Found";
    const std::string body = message.empty() ? std::string()
                                             : "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                                                   HtmlEscaped(Text(TXT_SIGN_IN_PAGE_TITLE)) + "</title></head><body><p>" +
                                                   HtmlEscaped(message) + "</p></body></html>\n";
    // The address the browser shows holds the code: the page keeps it to itself.
    const std::string reply = StrFormat("HTTP/1.1 %d %s\r\n", status, reason) +
                              "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
                              std::to_string(body.size()) +
                              "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\n" +
                              body;
    connection.SendAll(reply.data(), reply.size(), SIGN_IN_REQUEST_TIMEOUT_MS);
    connection.Close();
}
