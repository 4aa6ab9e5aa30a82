/*
 * Holds Base64Encode and Base64Decode to fixed pairs and to each other, and the decoder to nullopt
 * for text the encoder would not write.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesTheStandardVectors)
{
    // The last pair gives its length because a plain literal would end at the zero byte.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text), bytes) << text;
    }
}

TEST(Base64, RoundTripsEveryByte)
{
    std::string bytes;
    // 7 is odd, so any 256 steps in a row give every byte value once.
    for (int i = 0; i < 600; ++i)
        bytes += static_cast<char>(i * 7);
    for (std::size_t length = 0; length < 40; ++length)
        EXPECT_EQ(Base64Decode(Base64Encode(bytes.substr(0, length))), bytes.substr(0, length));
    EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes);
}

TEST(Base64, RefusesAnythingElse)
{
    // "Zh==" fails for its spare bits: h is 100001, and the four bits left over must be zero, as
    // in "Zg==".
    for (const char* text : {"Zg", "Zg=", "Z===", "Zh==", "Zm9=", "Zm9v\n", " Zm9v", "Zm-v", "Zm9vY===", "=Zm9",
                             "Zg==Zg==", "Zm\xd0v"})
        EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
}
