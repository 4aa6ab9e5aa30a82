/*
 * On Windows, takes secrets to a protected text and back; that text is a fixed prefix followed by
 * a Base64 blob. A protector is built for an application's name, and a text opens again under the
 * same name even through another object, but not under a different one. A text that is foreign,
 * damaged or bound to another name has to give no value, neither garbage nor part of the secret.
 */
#if defined(_WIN32)
#include "platform/win32/DpapiSecretProtector.h"

#include <gtest/gtest.h>

#include "base/Base64.h"

using platform::DpapiSecretProtector;

namespace {

const std::string PASSWORD = "Tr0ub4dor&3-correct-horse";

}  // namespace

TEST(DpapiSecret, ProtectsAndUnprotectsTexts)
{
    DpapiSecretProtector protector("Ferrowind\\quillbox");
    // The length 3 is needed: built from the bare literal, the string would end at its leading NUL
    // and merely repeat the empty case.
    for (const std::string& plain :
         {PASSWORD, std::string("пароль с пробелом"), std::string("\0\xff\n", 3), std::string()}) {
        const std::optional<std::string> text = protector.Protect(plain);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->rfind("qbxdp1:", 0), 0u);
        EXPECT_TRUE(protector.IsProtected(*text));
        EXPECT_EQ(text->find(PASSWORD), std::string::npos);
        EXPECT_EQ(DpapiSecretProtector("Ferrowind\\quillbox").Unprotect(*text), plain);
    }
}

TEST(DpapiSecret, AnotherApplicationCannotUnprotect)
{
    const std::optional<std::string> text = DpapiSecretProtector("Ferrowind\\quillbox").Protect(PASSWORD);
    ASSERT_TRUE(text);
    EXPECT_EQ(DpapiSecretProtector("Ferrowind\\other").Unprotect(*text), std::nullopt);
}

TEST(DpapiSecret, AnAlteredTextDoesNotUnprotect)
{
    DpapiSecretProtector protector("Ferrowind\\quillbox");
    const std::string text = *protector.Protect(PASSWORD);
    // The prefix is seven characters long, so the Base64 starts at index 7.
    const std::string blob = *Base64Decode(text.substr(7));
    // The blob ends with the ciphertext and its signature; each of those bytes counts.
    for (std::size_t i = blob.size() - 64; i < blob.size(); ++i) {
        std::string altered = blob;
        // Flips the lowest bit in a fresh copy of the blob, so exactly one byte differs from the
        // good one.
        altered[i] = static_cast<char>(altered[i] ^ 0x01);
        EXPECT_EQ(protector.Unprotect("qbxdp1:" + Base64Encode(altered)), std::nullopt) << "byte " << i;
    }
    for (const std::string& broken : {std::string("qbxdp1:"), std::string("qbxdp1:not base64!"),
                                      "qbxdp1:" + Base64Encode(blob.substr(0, blob.size() / 2)),
                                      "qbxdp1:" + Base64Encode("x")})
        EXPECT_EQ(protector.Unprotect(broken), std::nullopt) << broken;
}

TEST(DpapiSecret, OtherTextsAreNotProtected)
{
    DpapiSecretProtector protector("Ferrowind\\quillbox");
    // The prefix must match in full: here the colon is missing, the case differs or the letters
    // are others.
    for (const char* text : {"", "plain password", "qbxdp1", "QBXDP1:abcd", "qbx1:abcd"}) {
        EXPECT_FALSE(protector.IsProtected(text)) << text;
        EXPECT_EQ(protector.Unprotect(text), std::nullopt) << text;
    }
}

TEST(DpapiSecret, TheUsersProtectorIsBoundToTheApplication)
{
    const std::optional<std::string> text = platform::OpenUserSecretProtector("Ferrowind", "quillbox")->Protect(PASSWORD);
    ASSERT_TRUE(text);
    EXPECT_EQ(platform::OpenUserSecretProtector("Ferrowind", "quillbox")->Unprotect(*text), PASSWORD);
    EXPECT_EQ(platform::OpenUserSecretProtector("Ferrowind", "other")->Unprotect(*text), std::nullopt);
}
#endif
