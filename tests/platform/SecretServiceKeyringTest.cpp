#if !defined(_WIN32)
// Against a real Secret Service: run through scripts/with-keyring.sh, which starts a
// private gnome-keyring and says in QUILLBOX_KEYRING which state it is in. Elsewhere
// these tests are skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fakes/TempDir.h"
#include "platform/posix/Keyring.h"
#include "platform/posix/SealedSecretProtector.h"

using platform::KeyringLookup;
using platform::SealedSecretProtector;
using platform::UserKeyStore;

namespace {

const std::string PASSWORD = "password of the mailbox";

bool KeyringIs(const char* mode)
{
    const char* value = std::getenv("QUILLBOX_KEYRING");
    return value && std::string(value) == mode;
}

#define REQUIRE_KEYRING(mode)                                                                             \
    if (!KeyringIs(mode))                                                                                 \
    GTEST_SKIP() << "needs a Secret Service that is " mode ": scripts/with-keyring.sh " mode " <this test>"

// Each test keeps its key under an application name of its own.
std::string FreshApplication()
{
    static int number = 0;
    return "quillbox-test-" + std::to_string(::getpid()) + "-" + std::to_string(++number);
}

SealedSecretProtector ProtectorFor(const std::string& keyFile, const std::string& application)
{
    return SealedSecretProtector(
        std::make_unique<UserKeyStore>(keyFile, platform::OpenSecretServiceKeyring("Ferrowind", application)));
}

}  // namespace

TEST(SecretServiceUnlocked, StoresAndFindsTheApplicationsItem)
{
    REQUIRE_KEYRING("unlocked");
    const std::string application = FreshApplication();
    auto keyring = platform::OpenSecretServiceKeyring("Ferrowind", application);
    EXPECT_EQ(keyring->Lookup().status, KeyringLookup::Status::Absent);
    ASSERT_TRUE(keyring->Store("first"));
    ASSERT_TRUE(keyring->Store("second"));  // replaces, never adds a second item
    const KeyringLookup found = keyring->Lookup();
    EXPECT_EQ(found.status, KeyringLookup::Status::Found);
    EXPECT_EQ(found.secret, "second");
    EXPECT_EQ(platform::OpenSecretServiceKeyring("Ferrowind", FreshApplication())->Lookup().status,
              KeyringLookup::Status::Absent);
}

TEST(SecretServiceUnlocked, KeepsTheSealingKeyInTheKeyring)
{
    REQUIRE_KEYRING("unlocked");
    TempDir folder;
    const std::string keyFile = folder.File("quillbox.key");
    const std::string application = FreshApplication();
    const std::optional<std::string> text = ProtectorFor(keyFile, application).Protect(PASSWORD);
    ASSERT_TRUE(text);
    EXPECT_EQ(ReadFileBytes(keyFile), "secret-service\n");
    EXPECT_EQ(ProtectorFor(keyFile, application).Unprotect(*text), PASSWORD);

    // Without the pointer file the keyring's key is still found, and the pointer comes back.
    std::filesystem::remove(keyFile);
    EXPECT_EQ(ProtectorFor(keyFile, application).Unprotect(*text), PASSWORD);
    EXPECT_EQ(ReadFileBytes(keyFile), "secret-service\n");
    EXPECT_EQ(ProtectorFor(folder.File("other.key"), FreshApplication()).Unprotect(*text), std::nullopt);
}

TEST(SecretServiceLockable, ALockedKeyringGivesNoKeyAndMakesNoNewOne)
{
    REQUIRE_KEYRING("lockable");
    TempDir folder;
    const std::string keyFile = folder.File("quillbox.key");
    const std::string application = FreshApplication();
    const std::optional<std::string> text = ProtectorFor(keyFile, application).Protect(PASSWORD);
    ASSERT_TRUE(text);

    ASSERT_EQ(std::system("dbus-send --session --print-reply=literal --dest=org.freedesktop.secrets "
                          "/org/freedesktop/secrets org.freedesktop.Secret.Service.Lock "
                          "array:objpath:/org/freedesktop/secrets/aliases/default >/dev/null"),
              0);
    EXPECT_EQ(platform::OpenSecretServiceKeyring("Ferrowind", application)->Lookup().status,
              KeyringLookup::Status::Locked);

    SealedSecretProtector locked = ProtectorFor(keyFile, application);
    EXPECT_EQ(locked.Unprotect(*text), std::nullopt);
    EXPECT_EQ(locked.Protect(PASSWORD), std::nullopt);
    EXPECT_NE(locked.GetError().find("locked"), std::string::npos) << locked.GetError();
    EXPECT_EQ(ReadFileBytes(keyFile), "secret-service\n");

    // Even with the pointer file gone, the locked item is seen and no key file is made.
    std::filesystem::remove(keyFile);
    EXPECT_EQ(ProtectorFor(keyFile, application).Protect(PASSWORD), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(keyFile));
}

TEST(SecretServiceFresh, AKeyringNeverUnlockedLeavesTheKeyToTheKeyFile)
{
    REQUIRE_KEYRING("fresh");
    TempDir folder;
    const std::string keyFile = folder.File("quillbox.key");
    const std::string application = FreshApplication();
    auto keyring = platform::OpenSecretServiceKeyring("Ferrowind", application);
    EXPECT_EQ(keyring->Lookup().status, KeyringLookup::Status::Absent);
    EXPECT_FALSE(keyring->Store("refused"));

    const std::optional<std::string> text = ProtectorFor(keyFile, application).Protect(PASSWORD);
    ASSERT_TRUE(text);
    EXPECT_EQ(ReadFileBytes(keyFile).size(), 45u);  // the key itself, in Base64
    EXPECT_EQ(ProtectorFor(keyFile, application).Unprotect(*text), PASSWORD);
}
#endif
