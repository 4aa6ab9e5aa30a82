/*
 * Plays an OAuth provider's authorization and token endpoints over plain HTTP, and the browser
 * that visits them. A single thread runs Serve, which takes one connection at a time, reads a
 * message, passes it to Answer and closes after the reply. Answer keeps each granted code with the
 * fields it was asked with, and TokenAnswer checks the later token request against them. The mutex
 * covers the records, codes and refresh tokens, which the test's thread reads or clears meanwhile.
 * GetOnce and VisitAsBrowser are the client side and share ReadMessage with the server.
 */
#include "servers/StandInProvider.h"

#include <chrono>

#include "base/Base64.h"
#include "base/Sha256.h"
#include "oauth/Url.h"
#include "platform/Connection.h"

namespace {

// The head and body of one HTTP message from connection (a body by its Content-Length).
bool ReadMessage(platform::Connection& connection, std::string& head, std::string& body)
{
    std::string bytes;
    std::size_t end;
    // One deadline covers the whole message: each Receive gets only what is left of the 10
    // seconds, so bytes that trickle in do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto more = [&] {
        char buffer[4096];
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const long got = left.count() > 0 ? connection.Receive(buffer, sizeof buffer, static_cast<int>(left.count())) : -1;
        if (got > 0)
            bytes.append(buffer, static_cast<std::size_t>(got));
        return got > 0;
    };
    // The head may come in pieces or with part of the body behind it, so everything received so
    // far is searched again after each receive.
    while ((end = bytes.find("\r\n\r\n")) == std::string::npos)
        if (!more())
            return false;
    head = bytes.substr(0, end);
    body = bytes.substr(end + 4);
    std::size_t length = 0;
    // Header names are case-insensitive. The lowered copy keeps its length, so a position found in
    // it also holds in head; the 17 below skips CR LF and the 15 characters of "content-length:".
    std::string lower = head;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at != std::string::npos)
        length = std::stoul(head.substr(at + 17));
    while (body.size() < length) {
        if (!more())
            return false;
        body = bytes.substr(end + 4);
    }
    // Cuts off anything past Content-Length; without that header the body comes out empty.
    body.resize(length);
    return true;
}

std::string Reply(int status, const std::string& body, const std::string& extra = "")
{
    const char* reason = status == 200 ? "OK" : status == 302 ? "Found" : status == 400 ? "Bad Request" : "Not Found";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + extra +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

std::string Refusal(const std::string& error) { return Reply(400, R"({"error":")" + error + R"(","error_description":"refused by the stand-in"})"); }

}  // namespace

StandInProvider::StandInProvider() : m_listener(platform::CreateLoopbackListener())
{
    int error = 0;
    m_listener->Listen(error);
    m_port = m_listener->Port();
    // Started last, because Serve uses the listener and the other members at once.
    m_thread = std::thread([this] { Serve(); });
}

StandInProvider::~StandInProvider()
{
    // Set before Abort, so that Serve finds it when Accept returns and leaves its loop; the join
    // then keeps the members alive until the thread has ended.
    m_bStopping = true;
    m_listener->Abort();
    m_thread.join();
}

void StandInProvider::RevokeAll()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Codes stay valid: one not yet redeemed still brings a new refresh token.
    m_refreshTokens.clear();
}

std::vector<StandInProvider::Fields> StandInProvider::Authorizations()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_authorizations;
}

std::vector<StandInProvider::Fields> StandInProvider::TokenRequests()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_tokenRequests;
}

std::vector<std::string> StandInProvider::AccessTokensGiven()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_accessTokens;
}

void StandInProvider::Serve()
{
    while (!m_bStopping) {
        std::unique_ptr<platform::Connection> client = m_listener->Accept(1000);
        if (!client)
            continue;
        std::string head, body;
        if (!ReadMessage(*client, head, body))
            continue;
        const std::string line = head.substr(0, head.find("\r\n"));
        // "GET /authorize?a=1 HTTP/1.1" gives the method "GET" and the target "/authorize?a=1",
        // the text between the first and the last space.
        const std::size_t space = line.find(' ');
        const std::string reply = Answer(line.substr(0, space), line.substr(space + 1, line.rfind(' ') - space - 1), body);
        client->SendAll(reply.data(), reply.size(), 5000);
        client->Close();
    }
}

std::string StandInProvider::Answer(const std::string& method, const std::string& target, const std::string& body)
{
    const std::size_t question = target.find('?');
    const std::string path = target.substr(0, question);
    Fields fields;
    ParseQuery(method == "POST" ? body : question == std::string::npos ? "" : target.substr(question + 1), fields);
    // Held through TokenAnswer too, which uses the same members without locking. The mutex is not
    // recursive, so nothing called from here may use RevokeAll or the public getters.
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (method == "GET" && path == "/authorize") {
        m_authorizations.push_back(fields);
        const std::string state = answerState.empty() ? fields["state"] : answerState;
        std::string back = fields["redirect_uri"] + "?";
        if (!refuseAuthorization.empty()) {
            back += FormEncode({{"error", refuseAuthorization}, {"error_description", "The user said no"}, {"state", state}});
        } else {
            // Counted after the push above, so the first authorization gives "code-1"; a refused
            // one uses up a number as well.
            const std::string code = "code-" + std::to_string(m_authorizations.size());
            m_codes[code] = fields;
            back += FormEncode({{"code", code}, {"state", state}, {"scope", fields["scope"]}});
        }
        return Reply(302, "", "Location: " + back + "\r\n");
    }
    if (method == "POST" && path == "/token") {
        m_tokenRequests.push_back(fields);
        return TokenAnswer(fields);
    }
    return Reply(404, "");
}

std::string StandInProvider::TokenAnswer(const Fields& form)
{
    auto field = [&](const char* name) {
        const auto found = form.find(name);
        return found == form.end() ? std::string() : found->second;
    };
    // With no secret required, a missing field compares equal to the empty string and passes, but
    // a client that sends one is refused.
    if (field("client_secret") != requiredSecret)
        return Refusal("invalid_client");
    const std::string grant = field("grant_type");
    // Stays empty on a refresh without rotation; the reply then has no refresh_token and the old
    // one remains good.
    std::string refresh;
    if (grant == "authorization_code") {
        const auto code = m_codes.find(field("code"));
        if (code == m_codes.end())
            return Refusal("invalid_grant");
        // Copied because the erase destroys the entry. Erasing before the checks means that a
        // failed attempt uses up the code too.
        Fields asked = code->second;
        m_codes.erase(code);  // a code is good once
        if (asked["client_id"] != field("client_id") || asked["redirect_uri"] != field("redirect_uri") ||
            asked["code_challenge_method"] != "S256" ||
            Base64UrlEncode(Sha256(field("code_verifier"))) != asked["code_challenge"])
            return Refusal("invalid_grant");
        refresh = "refresh-" + std::to_string(++m_nIssued);
        m_refreshTokens.insert(refresh);
    } else if (grant == "refresh_token") {
        if (m_refreshTokens.count(field("refresh_token")) == 0)
            return Refusal("invalid_grant");
        if (rotateRefreshTokens) {
            m_refreshTokens.erase(field("refresh_token"));
            refresh = "refresh-" + std::to_string(++m_nIssued);
            m_refreshTokens.insert(refresh);
        }
    } else {
        return Refusal("unsupported_grant_type");
    }
    const std::string access = makeAccessToken ? makeAccessToken() : "access-" + std::to_string(m_accessTokens.size() + 1);
    m_accessTokens.push_back(access);
    std::string json = R"({"access_token":")" + access + R"(","token_type":"Bearer","expires_in":)" +
                       std::to_string(expiresIn);
    if (!refresh.empty())
        json += R"(,"refresh_token":")" + refresh + "\"";
    return Reply(200, json + "}");
}

BrowserVisit GetOnce(const std::string& address)
{
    // The status stays 0 when the address does not parse, the connection fails or no complete
    // reply arrives.
    BrowserVisit visit;
    visit.lastAddress = address;
    Url url;
    std::string why;
    if (!ParseUrl(address, url, why))
        return visit;
    auto connection = platform::CreateTcpConnection();
    if (connection->Connect(url.host, url.port, 5000) != platform::ConnectResult::Connected)
        return visit;
    const std::string request = "GET " + url.target + " HTTP/1.1\r\nHost: " + HostAndPort(url) +
                                "\r\nUser-Agent: TestBrowser\r\nConnection: close\r\n\r\n";
    connection->SendAll(request.data(), request.size(), 5000);
    std::string head;
    if (!ReadMessage(*connection, head, visit.body))
        return visit;
    // The three digits follow the nine characters of "HTTP/1.1 ".
    visit.status = std::stoi(head.substr(9, 3));
    std::string lower = head;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The 12 below skips CR LF and "location: ". When this is the head's last line no CR LF
    // follows, and substr runs to the end.
    const std::size_t at = lower.find("\r\nlocation: ");
    if (visit.status == 302 && at != std::string::npos)
        visit.lastAddress = head.substr(at + 12, head.find("\r\n", at + 2) - at - 12);
    return visit;
}

BrowserVisit VisitAsBrowser(const std::string& address)
{
    BrowserVisit visit = GetOnce(address);
    // At most five redirects are followed; a longer chain returns with its status still 302.
    for (int hops = 0; visit.status == 302 && hops < 5; ++hops)
        visit = GetOnce(visit.lastAddress);
    return visit;
}
