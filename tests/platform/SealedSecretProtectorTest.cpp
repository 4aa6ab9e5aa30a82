/*
 * Exercises sealing and opening of secrets on platforms other than Windows, with the sealing key
 * held in a key file, a fake keyring or the user's data folder. A test seals a text through one
 * protector and often opens it through a second one built over the same path, so only the stored
 * key links the two. Sealing may create the key, while opening must not, which is why tests that
 * expect a mismatch seal something first.
 */
#if !defined(_WIN32)
#include "platform/posix/SealedSecretProtector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/Base64.h"
#include "platform/FakeKeyring.h"
#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"

using platform::SealedSecretProtector;
using platform::UserKeyStore;

namespace {

const std::string PASSWORD = "Tr0ub4dor&3-correct-horse";

class SealedSecretTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so "user.key" in one test is not the
    // "user.key" of another.
    TempDir folder;

    // Passes no keyring, so the key can only live in the named file. Calling it twice with one
    // name gives two protectors that share nothing but that file.
    SealedSecretProtector WithKeyFile(const std::string& name)
    {
        return SealedSecretProtector(std::make_unique<UserKeyStore>(folder.File(name), nullptr));
    }
};

}  // namespace

TEST_F(SealedSecretTest, SealsAndOpensTexts)
{
    SealedSecretProtector protector = WithKeyFile("user.key");
    // The explicit length 3 keeps the text that starts with a zero byte from being cut to nothing;
    // the last case is the empty secret.
    for (const std::string& plain :
         {PASSWORD, std::string("пароль с пробелом"), std::string("\0\xff\n", 3), std::string()}) {
        const std::optional<std::string> text = protector.Protect(plain);
        ASSERT_TRUE(text);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the text begins with the prefix.
        EXPECT_EQ(text->rfind("qbx1:", 0), 0u) << *text;
        EXPECT_TRUE(protector.IsProtected(*text));
        EXPECT_EQ(protector.Unprotect(*text), plain);
        // Another run of the program, with the same key file, opens it too.
        EXPECT_EQ(WithKeyFile("user.key").Unprotect(*text), plain);
    }
}

TEST_F(SealedSecretTest, NeverShowsTheSecret)
{
    SealedSecretProtector protector = WithKeyFile("user.key");
    const std::optional<std::string> first = protector.Protect(PASSWORD);
    const std::optional<std::string> second = protector.Protect(PASSWORD);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);  // a fresh nonce each time
    EXPECT_EQ(first->find(PASSWORD), std::string::npos);
    EXPECT_EQ(ReadFileBytes(folder.File("user.key")).find(PASSWORD), std::string::npos);
}

TEST_F(SealedSecretTest, ATextOfAnotherKeyDoesNotOpen)
{
    const std::optional<std::string> text = WithKeyFile("one.key").Protect(PASSWORD);
    ASSERT_TRUE(text);
    SealedSecretProtector other = WithKeyFile("two.key");
    // Sealing creates the second key. Without this step, opening would fail for want of a key and
    // would not show that a wrong key is refused.
    ASSERT_TRUE(other.Protect("makes the second key"));
    EXPECT_EQ(other.Unprotect(*text), std::nullopt);
    EXPECT_EQ(other.GetError().find(PASSWORD), std::string::npos);
}

TEST_F(SealedSecretTest, AnAlteredTextDoesNotOpen)
{
    SealedSecretProtector protector = WithKeyFile("user.key");
    const std::string text = *protector.Protect(PASSWORD);
    // Drops the five characters of "qbx1:" to reach the raw sealed bytes.
    const std::string sealed = *Base64Decode(text.substr(5));
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        std::string altered = sealed;
        // Flips the lowest bit of one byte, such as 0x41 to 0x40. The result is encoded again as
        // valid Base64, so the refusal cannot come from decoding.
        altered[i] = static_cast<char>(altered[i] ^ 0x01);
        EXPECT_EQ(protector.Unprotect("qbx1:" + Base64Encode(altered)), std::nullopt) << "byte " << i;
    }
    // In order: no content, cut to 39 bytes, first byte lost, one byte added, surplus padding,
    // characters outside Base64, and the last group of four characters missing.
    const std::string broken[] = {
        "qbx1:", "qbx1:" + Base64Encode(sealed.substr(0, 39)), "qbx1:" + Base64Encode(sealed.substr(1)),
        "qbx1:" + Base64Encode(sealed + "x"), text + "=", "qbx1:not base64!", text.substr(0, text.size() - 4),
    };
    for (const std::string& value : broken)
        EXPECT_EQ(protector.Unprotect(value), std::nullopt) << value;
}

TEST_F(SealedSecretTest, OtherTextsAreNotProtected)
{
    SealedSecretProtector protector = WithKeyFile("user.key");
    // The prefix counts only when complete, in lower case and at the very start.
    for (const char* text : {"", "plain password", "qbx1", "QBX1:abcd", " qbx1:"}) {
        EXPECT_FALSE(protector.IsProtected(text)) << text;
        EXPECT_EQ(protector.Unprotect(text), std::nullopt) << text;
    }
}

TEST_F(SealedSecretTest, OpeningMakesNoKey)
{
    SealedSecretProtector protector = WithKeyFile("user.key");
    EXPECT_EQ(protector.Unprotect("qbx1:" + Base64Encode(std::string(60, 'x'))), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(folder.File("user.key")));
}

TEST_F(SealedSecretTest, WithTheKeyLockedAwayNothingIsSealedOrOpened)
{
    FakeKeyring::State keyring;
    const std::optional<std::string> text =
        SealedSecretProtector(std::make_unique<UserKeyStore>(folder.File("user.key"), std::make_unique<FakeKeyring>(keyring)))
            .Protect(PASSWORD);
    ASSERT_TRUE(text);
    // The file only points to the keyring; the key itself is not in it.
    EXPECT_EQ(ReadFileBytes(folder.File("user.key")), "secret-service\n");

    keyring.status = FakeKeyring::Status::Locked;
    SealedSecretProtector locked(std::make_unique<UserKeyStore>(folder.File("user.key"), std::make_unique<FakeKeyring>(keyring)));
    EXPECT_EQ(locked.Unprotect(*text), std::nullopt);
    EXPECT_EQ(locked.Protect(PASSWORD), std::nullopt);
    // The failed attempt to seal must leave the pointer as it was, since a replacement key could
    // not open the earlier text.
    EXPECT_EQ(ReadFileBytes(folder.File("user.key")), "secret-service\n");

    keyring.status = FakeKeyring::Status::Found;  // unlocked again: the same key serves
    SealedSecretProtector unlocked(std::make_unique<UserKeyStore>(folder.File("user.key"), std::make_unique<FakeKeyring>(keyring)));
    EXPECT_EQ(unlocked.Unprotect(*text), PASSWORD);
}

// The user's protector keeps its key file in the data folder when no keyring answers.
TEST(UserSecretProtector, FallsBackToAKeyFileInTheDataFolder)
{
    TempDir folder;
    ScopedVariable data("XDG_DATA_HOME", folder.Path());
    ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);  // no keyring answers
    ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);

    const std::optional<std::string> text = platform::OpenUserSecretProtector("Ferrowind", "quillbox")->Protect(PASSWORD);
    ASSERT_TRUE(text);
    EXPECT_EQ(platform::OpenUserSecretProtector("Ferrowind", "quillbox")->Unprotect(*text), PASSWORD);
    // 32 bytes fill 11 groups of three, the last one padded, giving 44 characters, and the line
    // feed makes 45.
    EXPECT_EQ(ReadFileBytes(folder.File("Ferrowind/quillbox.key")).size(), 45u);  // Base64 of 32 bytes and a line feed
    EXPECT_EQ(platform::OpenUserSecretProtector("Ferrowind", "other")->Unprotect(*text), std::nullopt);
}
#endif
