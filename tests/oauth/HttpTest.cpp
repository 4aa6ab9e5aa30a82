// The HTTP client of the token endpoints, byte for byte against scripted servers: the
// request, every way an answer's body is framed, and the answers that are cut short,
// late, too large or no HTTP at all.
#include "oauth/Http.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/FakeTls.h"
#include "fakes/PrintFailureKind.h"
#include "servers/ScriptedServer.h"

namespace {

const std::string kForm = "grant_type=refresh_token&refresh_token=r1";

class HttpTest : public ::testing::Test {
protected:
    CHttpClient Client(int timeoutMs = 5000) { return CHttpClient(platform::CreateTcpConnection, tls.Factory(), timeoutMs); }

    std::string Address(const std::string& path = "/token")
    {
        return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
    }

    // Reads the request, then answers with reply.
    void Answer(const std::string& reply)
    {
        server.ReadUntil(kForm).Send(reply);
        server.Start();
    }

    FakeTls tls;
    ScriptedServer server;
};

TEST_F(HttpTest, ThePostOfAForm)
{
    Answer("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 2\r\n\r\n{}");
    CHttpClient client = Client();
    HttpResponse response;
    ASSERT_TRUE(client.PostForm(Address("/o/token?x=1"), kForm, response)) << client.Failure();
    EXPECT_EQ(server.Received(), "POST /o/token?x=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                                     "\r\nContent-Type: application/x-www-form-urlencoded\r\nAccept: application/json\r\n"
                                     "User-Agent: Quillbox\r\nContent-Length: 41\r\nConnection: close\r\n\r\n" + kForm);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, "application/json");
    EXPECT_EQ(response.body, "{}");
}

TEST_F(HttpTest, EveryFramingOfABody)
{
    struct Case {
        const char* name;
        std::string reply;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"sized", "HTTP/1.1 400 Bad Request\r\nContent-Length: 5\r\n\r\nhello trailing", 400, "hello"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;ext=1\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\n\r\n", 200,
         "{\"a\":1}"},
        {"to the close", "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n{\"b\":2}", 200, "{\"b\":2}"},
        {"after a 100 Continue", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n",
         401, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer fresh;
        fresh.ReadUntil(kForm);
        // Split anywhere: the head's end, a chunk's size line.
        fresh.SendEachByte(c.reply.substr(0, 40)).Send(c.reply.substr(std::min<std::size_t>(40, c.reply.size())));
        fresh.Start();
        CHttpClient client = Client();
        HttpResponse response;
        ASSERT_TRUE(client.PostForm("http://127.0.0.1:" + std::to_string(fresh.Port()) + "/t", kForm, response))
            << client.Failure();
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
    }
}

TEST_F(HttpTest, AnswersThatAreNone)
{
    struct Case {
        const char* name;
        std::string reply;
        FailureKind kind;
        std::string failure;
    };
    const std::string host = "The provider's 127.0.0.1 ";
    const Case cases[] = {
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", FailureKind::Protocol,
         host + "answered outside HTTP: its answer begins with no status line"},
        {"no status code", "HTTP/1.1 2x0 OK\r\n\r\n", FailureKind::Protocol,
         host + "answered outside HTTP: its status line holds no status code"},
        {"a head cut short", "HTTP/1.1 200 OK\r\nContent-", FailureKind::ConnectionLost,
         host + "closed the connection before its answer's head was whole"},
        {"a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}", FailureKind::ConnectionLost,
         host + "closed the connection in the middle of its answer"},
        {"a body too large", "HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\n", FailureKind::TooLarge,
         host + "answered with a body of more than 262144 bytes"},
        {"a chunk too large", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\n", FailureKind::TooLarge,
         host + "answered with a body of more than 262144 bytes"},
        {"a head too large", "HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'x'), FailureKind::TooLarge,
         host + "answered with a head of more than 16384 bytes"},
        {"a bad header", "HTTP/1.1 200 OK\r\nno colon\r\n\r\n", FailureKind::Protocol,
         host + "answered outside HTTP: a header line holds no ':'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer fresh;
        fresh.ReadUntil(kForm).Send(c.reply).Close();
        fresh.Start();
        CHttpClient client = Client();
        HttpResponse response;
        EXPECT_FALSE(client.PostForm("http://127.0.0.1:" + std::to_string(fresh.Port()) + "/t", kForm, response));
        EXPECT_EQ(client.Kind(), c.kind);
        EXPECT_EQ(client.Failure(), c.failure);
    }
}

TEST_F(HttpTest, ASilentProviderIsNotWaitedForPastTheTimeOut)
{
    server.ReadUntil(kForm).Send("HTTP/1.1 200 OK\r\n").Stall();
    server.Start();
    CHttpClient client = Client(300);
    HttpResponse response;
    EXPECT_FALSE(client.PostForm(Address(), kForm, response));
    EXPECT_EQ(client.Kind(), FailureKind::TimedOut);
    EXPECT_EQ(client.Failure(), "The provider's 127.0.0.1 did not answer in time");
}

TEST_F(HttpTest, PlainHttpGoesToTheLoopbackAloneAndHttpsInsideTls)
{
    CHttpClient client = Client();
    HttpResponse response;
    EXPECT_FALSE(client.PostForm("http://oauth2.example.com/token", kForm, response));
    EXPECT_EQ(client.Kind(), FailureKind::Insecure);
    EXPECT_EQ(client.Failure(), "The address http://oauth2.example.com/token is not https://: a sign-in goes to a "
                                "provider encrypted only");
    EXPECT_FALSE(client.PostForm("oauth2.example.com", kForm, response));
    EXPECT_EQ(client.Kind(), FailureKind::BadSetting);

    server.ReadLine().ReadUntil(kForm).Send("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
    server.Start();
    ASSERT_TRUE(client.PostForm("https://127.0.0.1:" + std::to_string(server.Port()) + "/token", kForm, response))
        << client.Failure();
    EXPECT_EQ(response.status, 204);
    ASSERT_EQ(tls.peers.size(), 1u);
    EXPECT_EQ(tls.peers[0].host, "127.0.0.1");
    EXPECT_EQ(tls.peers[0].fingerprint, "");  // the provider's certificate is verified, never pinned
}

}  // namespace
