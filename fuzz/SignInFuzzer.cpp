// A sign-in with an access token against a server that sends anything, split anywhere:
// POP3's CAPA and AUTH, or SMTP's EHLO and AUTH, with their continuations and error
// challenges, the retry with a fresh token and the command after it.
//
// Beyond the sanitizers' own checks, it traps when a session breaks a promise: a token
// in a failure text that the server did not send itself, or in the clear on the wire; a
// control character of the server's in a failure text; a command that is not one CR LF line; a
// success with a failure's kind.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ReplayConnection.h"
#include "base/Base64.h"
#include "mail/PopSession.h"
#include "mail/SmtpSession.h"

namespace {

const std::string kTokens[] = {"ya29.first-5a1e", "ya29.fresh-90cc"};

void Check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

// The server's connection, said to be this machine's loopback: a sign-in goes there.
class OnLoopback final : public platform::Connection {
public:
    explicit OnLoopback(ReplayConnection& server) : m_server(server) {}
    platform::ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        return m_server.Connect(host, port, timeoutMs);
    }
    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        return m_server.SendAll(data, length, timeoutMs);
    }
    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        return m_server.Receive(buffer, room, timeoutMs);
    }
    void Close() override { m_server.Close(); }
    bool IsOpen() const override { return m_server.IsOpen(); }
    int LastError() const override { return m_server.LastError(); }
    platform::FailureCause LastFailureCause() const override { return m_server.LastFailureCause(); }
    std::string PeerAddress() const override { return m_server.IsOpen() ? "127.0.0.1" : ""; }

private:
    ReplayConnection& m_server;
};

// Hands out the first token, then the fresh one.
class TwoTokens final : public AccessTokenSource {
public:
    AccessToken Fetch(Need need) override
    {
        return AccessToken{kTokens[need == Need::Fresh ? 1 : 0], FailureKind::None, {}};
    }
};

void CheckShown(const std::string& text, const std::string& received)
{
    for (const char c : text)
        Check((static_cast<unsigned char>(c) >= 0x20 || c == '\t') && c != 0x7F);
    for (const std::string& token : kTokens)
        Check(text.find(token) == std::string::npos || received.find(token) != std::string::npos);
}

// Every command a line; the tokens go in Base64 alone.
void CheckSent(const std::string& sent)
{
    std::size_t start = 0;
    while (start < sent.size()) {
        const std::size_t end = sent.find("\r\n", start);
        Check(end != std::string::npos);
        Check(sent.substr(start, end - start).find_first_of("\r\n") == std::string::npos);
        start = end + 2;
    }
    for (const std::string& token : kTokens)
        Check(sent.find(token) == std::string::npos);  // never in the clear
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool smtp = input.ConsumeBool();
    ReplayConnection server(input);
    auto tokens = std::make_shared<TwoTokens>();
    if (smtp) {
        CSmtpSession session(std::make_unique<OnLoopback>(server));
        session.SetLogin("me@mail.test", "");
        session.SetAccessTokens(tokens);
        const bool connected = session.Connect("mail.test", 587, "Quillbox");
        Check(connected == (session.GetFailureKind() == FailureKind::None));
        CheckShown(session.GetError(), server.received);
        if (connected) {
            const bool sent = session.SendMail("me@mail.test", "to@mail.test", "hi\r\n", 4);
            Check(sent == (session.GetFailureKind() == FailureKind::None));
        }
    } else {
        CPopSession session(std::make_unique<OnLoopback>(server));
        session.UseAccessTokens(tokens);
        if (session.Connect("mail.test", 995)) {
            const bool loggedIn = session.Login("me@mail.test", "");
            Check(loggedIn == (session.GetFailureKind() == FailureKind::None));
            Check(loggedIn || session.Count() == 0);
            CheckShown(session.GetError(), server.received);
        }
    }
    CheckSent(server.sent);
    return 0;
}
