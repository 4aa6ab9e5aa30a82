#include "oauth/Url.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlTest, ReadsTheAddressesOfProvidersAndTheLoopback)
{
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        unsigned short port;
        const char* target;
        const char* hostAndPort;
    };
    const Case cases[] = {
        {"https://oauth2.googleapis.com/token", "https", "oauth2.googleapis.com", 443, "/token", "oauth2.googleapis.com"},
        {"HTTPS://login.example.com:8443/a/b?x=1#frag", "https", "login.example.com", 8443, "/a/b?x=1",
         "login.example.com:8443"},
        {"http://127.0.0.1:5000", "http", "127.0.0.1", 5000, "/", "127.0.0.1:5000"},
        {"http://[::1]:81/cb?code=1", "http", "::1", 81, "/cb?code=1", "[::1]:81"},
        {"https://host?q", "https", "host", 443, "/?q", "host"},
    };
    for (const Case& c : cases) {
        Url url;
        std::string why;
        ASSERT_TRUE(ParseUrl(c.text, url, why)) << c.text << ": " << why;
        EXPECT_EQ(url.scheme, c.scheme);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.target, c.target);
        EXPECT_EQ(HostAndPort(url), c.hostAndPort);
    }
}

TEST(UrlTest, RefusesWhatIsNoWebAddress)
{
    for (const char* text : {"", "oauth2.googleapis.com/token", "ftp://host/", "file:///etc/passwd",
                             "https://user:pass@host/", "https:///path", "https://host:0/", "https://host:65536/",
                             "https://host:8x/", "https://ho st/", "https://host/\r\nX: y", "https://[::1/",
                             "https://[evil.com]/", "https://host\\@other/", "javascript://alert(1)"}) {
        Url url;
        std::string why;
        EXPECT_FALSE(ParseUrl(text, url, why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST(UrlTest, FormsAndQueriesRoundTrip)
{
    EXPECT_EQ(PercentEncode("a b+c/d=é~._-"), "a%20b%2Bc%2Fd%3D%C3%A9~._-");
    EXPECT_EQ(FormEncode({{"grant_type", "authorization_code"}, {"redirect_uri", "http://127.0.0.1:5000/"}}),
              "grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2F");
    std::map<std::string, std::string> fields;
    ASSERT_TRUE(ParseQuery("code=4%2F0Ab+c&state=xyz&state=second&empty=&flag", fields));
    EXPECT_EQ(fields["code"], "4/0Ab c");
    EXPECT_EQ(fields["state"], "xyz");  // the first counts
    EXPECT_EQ(fields["empty"], "");
    EXPECT_EQ(fields.count("flag"), 1u);
    for (const char* bad : {"a=%", "a=%4", "a=%zz"})
        EXPECT_FALSE(ParseQuery(bad, fields)) << bad;
}

}  // namespace
