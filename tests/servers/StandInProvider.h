#pragma once
// A stand-in for an OAuth 2.0 provider on a loopback port, as plain HTTP: its
// authorization page (GET /authorize) sends the browser straight back to the redirect
// address with a code and the state, as if the user had agreed; its token endpoint (POST
// /token) redeems that code once, checking the client, the redirect address and the PKCE
// verifier against the challenge (S256), and refreshes with the refresh tokens it gave.
// Everything asked of it is recorded.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Listener.h"

class StandInProvider {
public:
    using Fields = std::map<std::string, std::string>;

    StandInProvider();
    ~StandInProvider();

    std::uint16_t Port() const { return m_port; }
    std::string AuthorizeUrl() const { return Base() + "/authorize"; }
    std::string TokenUrl() const { return Base() + "/token"; }

    // What it grants and how (set before the requests they are for).
    std::function<std::string()> makeAccessToken;  // a new access token each time ("access-N" unless set)
    long long expiresIn = 3600;
    bool rotateRefreshTokens = false;       // each refresh hands out a new refresh token, and the old one goes
    std::string requiredSecret;             // the client secret it wants; empty: none
    std::string refuseAuthorization;        // not empty: the authorization page sends this error back
    std::string answerState;                // not empty: the page sends this state back instead

    // Refresh tokens it takes no more (as when the user revoked the access).
    void RevokeAll();

    // What it was asked: every authorization's fields and every token request's form.
    std::vector<Fields> Authorizations();
    std::vector<Fields> TokenRequests();
    std::vector<std::string> AccessTokensGiven();

private:
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void Serve();
    std::string Answer(const std::string& method, const std::string& target, const std::string& body);
    std::string TokenAnswer(const Fields& form);

    std::unique_ptr<platform::LoopbackListener> m_listener;
    std::atomic<bool> m_bStopping{false};
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Fields> m_authorizations;
    std::vector<Fields> m_tokenRequests;
    std::map<std::string, Fields> m_codes;  // code: its authorization
    std::set<std::string> m_refreshTokens;
    std::vector<std::string> m_accessTokens;
    int m_nIssued = 0;
};

// The browser, played: GETs address, follows the redirects it gets (to the stand-in's
// page, then to the program's loopback address), and returns the last page's status and
// body.
struct BrowserVisit {
    int status = 0;
    std::string body;
    std::string lastAddress;
};
BrowserVisit VisitAsBrowser(const std::string& address);
// One GET of address, for a test that plays a page calling the redirect address itself.
BrowserVisit GetOnce(const std::string& address);
