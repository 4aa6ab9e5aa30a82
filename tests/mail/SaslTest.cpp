// The bytes of the OAuth 2.0 SASL mechanisms, against the published examples: RFC 7628's
// for OAUTHBEARER (IMAP on port 143, SMTP on 587) and the XOAUTH2 description's.
#include "mail/Sasl.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Base64.h"

namespace {

// The trailing "==" belongs to the token itself, so the responses below encode it a second time.
const std::string kRfcToken = "vF9dft4qmTc2Nvb3RlckBhbHRhdmlzdGEuY29tCg==";

TEST(SaslTest, OAuthBearerResponseIsRfc7628sExamples)
{
    // The port is part of what is encoded: the two expected strings differ just in "MTQz" (143)
    // and "NTg3" (587). Both ports have three digits, so the rest keeps its place.
    EXPECT_EQ(Base64Encode(OAuthResponse(OAuthMechanism::OAuthBearer, "user@example.com", kRfcToken,
                                         "server.example.com", 143)),
              "bixhPXVzZXJAZXhhbXBsZS5jb20sAWhvc3Q9c2VydmVyLmV4YW1wbGUuY29tAXBvcnQ9MTQzAWF1dGg9QmVhcmVyIHZGOWRmdDRx"
              "bVRjMk52YjNSbGNrQmhiSFJoZG1semRHRXVZMjl0Q2c9PQEB");
    EXPECT_EQ(Base64Encode(OAuthResponse(OAuthMechanism::OAuthBearer, "user@example.com", kRfcToken,
                                         "server.example.com", 587)),
              "bixhPXVzZXJAZXhhbXBsZS5jb20sAWhvc3Q9c2VydmVyLmV4YW1wbGUuY29tAXBvcnQ9NTg3AWF1dGg9QmVhcmVyIHZGOWRmdDRx"
              "bVRjMk52YjNSbGNrQmhiSFJoZG1semRHRXVZMjl0Q2c9PQEB");
}

TEST(SaslTest, XOAuth2ResponseIsTheDescriptionsExample)
{
    // The host and port are passed here too, but the XOAUTH2 response has no field for them.
    EXPECT_EQ(Base64Encode(OAuthResponse(OAuthMechanism::XOAuth2, "someuser@example.com",
                                         "ya29.vF9dft4qmTc2Nvb3RlckBhdHRhdmlzdGEuY29tCg", "imap.example.com", 993)),
              "dXNlcj1zb21ldXNlckBleGFtcGxlLmNvbQFhdXRoPUJlYXJlciB5YTI5LnZGOWRmdDRxbVRjMk52YjNSbGNrQmhkSFJoZG1semRHRX"
              "VZMjl0Q2cBAQ==");
}

TEST(SaslTest, AUserNameIsASaslNameInOAuthBearerAndAsItIsInXOAuth2)
{
    // RFC 5801: ',' and '=' would end the gs2 header's field.
    EXPECT_EQ(OAuthResponse(OAuthMechanism::OAuthBearer, "a,b=c", "t", "h", 1),
              "n,a=a=2Cb=3Dc,\x01host=h\x01port=1\x01" "auth=Bearer t\x01\x01");
    // XOAUTH2 has no gs2 header, so ',' and '=' stay as they are. The literal is split before
    // "auth" because 'a' is a hex digit and would be read as part of the \x01 escape.
    EXPECT_EQ(OAuthResponse(OAuthMechanism::XOAuth2, "a,b=c", "t", "h", 1), "user=a,b=c\x01" "auth=Bearer t\x01\x01");
}

TEST(SaslTest, ErrorChallengesAreAnsweredAsEachMechanismAsks)
{
    // "AQ==" is the single byte 0x01.
    EXPECT_EQ(Base64Encode(OAuthErrorAnswer(OAuthMechanism::OAuthBearer)), "AQ==");
    EXPECT_EQ(Base64Encode(OAuthErrorAnswer(OAuthMechanism::XOAuth2)), "");
}

TEST(SaslTest, OAuthBearerWhenOfferedXOAuth2Otherwise)
{
    // The chosen mechanism alone does not tell whether the server offers OAuth: "PLAIN LOGIN"
    // still yields XOAuth2, and OffersOAuth is what tells the two apart.
    struct Case {
        const char* offered;
        OAuthMechanism chosen;
        bool oauth;
    };
    // Names match in either case and between spaces or tabs. OAUTHBEARER wins wherever it stands,
    // as in the second row, where it comes last.
    const Case cases[] = {
        {"PLAIN LOGIN OAUTHBEARER XOAUTH2", OAuthMechanism::OAuthBearer, true},
        {"plain\txoauth2 oauthbearer", OAuthMechanism::OAuthBearer, true},
        {"PLAIN XOAUTH2", OAuthMechanism::XOAuth2, true},
        {"", OAuthMechanism::XOAuth2, false},
        {"PLAIN LOGIN", OAuthMechanism::XOAuth2, false},
        {"XOAUTH2X OAUTHBEARER2", OAuthMechanism::XOAuth2, false},  // names, not parts of them
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseOAuthMechanism(c.offered), c.chosen) << c.offered;
        EXPECT_EQ(OffersOAuth(c.offered), c.oauth) << c.offered;
    }
}

TEST(SaslTest, ABearerTokenIsTheCharactersOfRfc6750)
{
    EXPECT_TRUE(IsBearerToken("ya29.a0AfH6SM-_~+/x=="));
    EXPECT_TRUE(IsBearerToken(kRfcToken));
    // The limit is inclusive: OAUTH_MAX_TOKEN characters pass, and the last bad token below has
    // one more.
    EXPECT_TRUE(IsBearerToken(std::string(OAUTH_MAX_TOKEN, 'a')));
    // '=' may stand just at the end. A \x01 would end the token's field and let "auth=Bearer x"
    // pass for another one, and a line break would start a new command.
    for (const std::string& bad : {std::string(), std::string("=abc"), std::string("ab=c"), std::string("a b"),
                                  std::string("tok\x01" "auth=Bearer x"), std::string("tok\r\nDELE 1"),
                                  std::string("t\xC3\xA9"), std::string(OAUTH_MAX_TOKEN + 1, 'a')})
        EXPECT_FALSE(IsBearerToken(bad)) << bad;
}

TEST(SaslTest, AChallengesReasonIsItsJsonShownSafely)
{
    EXPECT_EQ(ChallengeReason("eyJzdGF0dXMiOiI0MDEiLCJzY2hlbWVzIjoiQmVhcmVyIiwic2NvcGUiOiJodHRwczovL21haWwuZ29vZ2xl"
                              "LmNvbS8ifQ=="),
              "{\"status\":\"401\",\"schemes\":\"Bearer\",\"scope\":\"https://mail.google.com/\"}");
    EXPECT_EQ(ChallengeReason(""), "");
    // A space and '!' are not Base64, so the challenge is shown undecoded.
    EXPECT_EQ(ChallengeReason("not base64!"), "not base64!");
    // A server's control characters never reach the journal as they are.
    EXPECT_EQ(ChallengeReason(Base64Encode("bad\r\nline")), "bad\\x0D\\x0Aline");
    EXPECT_LE(ChallengeReason(Base64Encode(std::string(5000, 'x'))).size(), 515u);
}

TEST(SaslTest, NoSignInWithAControlCharacterInTheUserOrHost)
{
    EXPECT_EQ(WhyNoSignIn("me@mail.test", "mail.test"), "");
    EXPECT_NE(WhyNoSignIn("", "mail.test"), "");
    // \x01 separates the fields of the response, so a name or host that holds one could add an
    // auth or port field of its own.
    EXPECT_NE(WhyNoSignIn("me\x01" "auth=Bearer x", "mail.test"), "");
    EXPECT_NE(WhyNoSignIn("me", "mail.test\x01port=1"), "");
}

}  // namespace
