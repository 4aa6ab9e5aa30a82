#include "oauth/Json.h"

#include <gtest/gtest.h>

namespace {

using Kind = JsonValue::Kind;

TEST(JsonTest, ATokenEndpointsAnswer)
{
    std::map<std::string, JsonValue> members;
    std::string why;
    ASSERT_TRUE(ReadJsonObject(R"( {"access_token":"ya29.a0\/x","expires_in":3599,"refresh_token":"1\/\/0g",
        "scope":"https://mail.google.com/","token_type":"Bearer","id":null,"ok":true,"no":false,
        "nested":{"a":[1,2,{"b":[]}]},"list":[],"e":-1.5e+3} )",
                               members, why))
        << why;
    EXPECT_EQ(members["access_token"].text, "ya29.a0/x");
    EXPECT_EQ(members["expires_in"].kind, Kind::Number);
    EXPECT_EQ(members["expires_in"].text, "3599");
    EXPECT_EQ(members["refresh_token"].text, "1//0g");
    EXPECT_EQ(members["token_type"].kind, Kind::String);
    EXPECT_EQ(members["id"].kind, Kind::Null);
    EXPECT_EQ(members["ok"].kind, Kind::True);
    EXPECT_EQ(members["no"].kind, Kind::False);
    EXPECT_EQ(members["nested"].kind, Kind::Object);
    EXPECT_EQ(members["list"].kind, Kind::Array);
    EXPECT_EQ(members["e"].text, "-1.5e+3");
}

TEST(JsonTest, EscapesBecomeUtf8)
{
    std::map<std::string, JsonValue> members;
    std::string why;
    ASSERT_TRUE(ReadJsonObject(R"({"s":"\"\\\b\f\n\r\t\u00e9\u041f\ud83d\udcec"})", members, why)) << why;
    EXPECT_EQ(members["s"].text, "\"\\\b\f\n\r\t\xC3\xA9\xD0\x9F\xF0\x9F\x93\xAC");
}

TEST(JsonTest, RefusesWhatIsNotAnObjectOfJson)
{
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    for (const std::string& text :
         {std::string(""), std::string("[]"), std::string("\"s\""), std::string("{"), std::string("{\"a\"}"),
          std::string("{\"a\":}"), std::string("{\"a\":1,}"), std::string("{\"a\":01}"), std::string("{\"a\":1.}"),
          std::string("{\"a\":tru}"), std::string("{\"a\":\"x\ny\"}"), std::string("{\"a\":\"\\q\"}"),
          std::string("{\"a\":\"\\u12\"}"), std::string("{\"a\":1} x"), std::string("{a:1}"),
          std::string("{\"a\":") + deep + "}", std::string("{\"a\":\"open")}) {
        std::map<std::string, JsonValue> members;
        std::string why;
        EXPECT_FALSE(ReadJsonObject(text, members, why)) << text;
        EXPECT_FALSE(why.empty()) << text;
        EXPECT_TRUE(members.empty()) << text;
    }
}

}  // namespace
