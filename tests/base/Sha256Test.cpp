/*
 * Checks Sha256, HmacSha256 and Base64UrlEncode against published values. Digests come back as raw
 * bytes, so the first two tests turn them into hex to compare, while the last feeds the raw digest
 * straight to the encoder.
 */
#include "base/Sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Base64.h"

namespace {

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // The high half goes first: the byte 0xba becomes "b", then "a".
        hex += digits[(static_cast<unsigned char>(c) >> 4) & 15];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

TEST(Sha256Test, TheStandardVectors)
{
    // Padding adds one marker byte and eight length bytes: 55 + 9 fills a 64-byte block exactly,
    // 56 + 9 needs a second. The million bytes make 15625 whole blocks, with the padding in one of
    // its own.
    const std::pair<std::string, const char*> vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // A message of 55, 56 and 64 bytes: the length goes in the same block, in the next, after a whole one.
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    for (const auto& [message, digest] : vectors)
        EXPECT_EQ(Hex(Sha256(message)), digest) << message.size();
}

TEST(Sha256Test, HmacIsRfc4231s)
{
    EXPECT_EQ(Hex(HmacSha256(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(Hex(HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // A key longer than a block is hashed first.
    EXPECT_EQ(Hex(HmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(Sha256Test, Base64UrlAndPkcesS256ChallengeIsRfc7636sExample)
{
    // The challenge encodes the 32 digest bytes, not their hex, and has 43 characters with no "="
    // at the end.
    EXPECT_EQ(Base64UrlEncode(Sha256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // These bits split into 62, 63, 62, 63, the two values where the URL alphabet differs from
    // plain Base64's "+" and "/".
    EXPECT_EQ(Base64UrlEncode("\xfb\xff\xbf"), "-_-_");
    EXPECT_EQ(Base64UrlEncode("f"), "Zg");
}

}  // namespace
