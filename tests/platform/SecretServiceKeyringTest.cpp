#if !defined(_WIN32)
// Against a real Secret Service: run through scripts/with-keyring.sh, which starts a
// private gnome-keyring and says in QUILLBOX_KEYRING which state it is in. Elsewhere
// these tests are skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fakes/ScopedVariable.h"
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

// What a command prints, without the white space at its ends.
std::string Output(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        ::pclose(pipe);
    }
    const size_t first = output.find_first_not_of(" \t\n");
    return first == std::string::npos ? std::string() : output.substr(first, output.find_last_not_of(" \t\n") - first + 1);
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

// secret-tool is libsecret's own tool: it stores and finds an item by the attributes the
// earlier versions of the program stored theirs with, through libsecret.
TEST(SecretServiceUnlocked, SharesItsItemsWithTheItemsOfEarlierVersions)
{
    REQUIRE_KEYRING("unlocked");
    if (std::system("command -v secret-tool >/dev/null") != 0)
        GTEST_SKIP() << "secret-tool is not installed (libsecret-tools, scripts/install-deps.sh)";
    const std::string application = FreshApplication();
    const std::string attributes = "xdg:schema com.ferrowind.ProfileKey company Ferrowind application " + application;
    ASSERT_EQ(std::system(("printf %s 'key of an earlier version' | secret-tool store --label='an earlier key' " +
                           attributes).c_str()),
              0);
    auto keyring = platform::OpenSecretServiceKeyring("Ferrowind", application);
    const KeyringLookup earlier = keyring->Lookup();
    EXPECT_EQ(earlier.status, KeyringLookup::Status::Found);
    EXPECT_EQ(earlier.secret, "key of an earlier version");

    ASSERT_TRUE(keyring->Store("key of this version"));
    EXPECT_EQ(Output("secret-tool lookup " + attributes), "key of this version");
    const std::string items = Output("secret-tool search --all " + attributes + " 2>&1");
    EXPECT_NE(items.find("label = Ferrowind " + application + " password key"), std::string::npos) << items;
    EXPECT_EQ(items.find("an earlier key"), std::string::npos) << items;  // replaced, not added beside
}

// Only the bus that is there: DBUS_SESSION_BUS_ADDRESS's, else the socket "bus" in
// XDG_RUNTIME_DIR; without either there is no keyring (and no bus started for it).
TEST(SecretServiceUnlocked, ReachesTheUsersBusOnlyWhereItIs)
{
    REQUIRE_KEYRING("unlocked");
    const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string unixPath = "unix:path=";
    ASSERT_EQ(address.rfind(unixPath, 0), 0u) << address;
    const std::string socket = address.substr(unixPath.size(), address.find(',') - unixPath.size());
    auto keyring = platform::OpenSecretServiceKeyring("Ferrowind", FreshApplication());

    ScopedVariable noAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    TempDir folder;
    const std::string runtime = folder.File("run time, with; what an address escapes");
    std::filesystem::create_directory(runtime);
    {
        ScopedVariable noRuntime("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(keyring->Lookup().status, KeyringLookup::Status::Unreachable);
    }
    ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime);
    WriteFileBytes(runtime + "/bus", "");  // a file, no socket
    EXPECT_EQ(keyring->Lookup().status, KeyringLookup::Status::Unreachable);
    EXPECT_FALSE(keyring->Store("nowhere"));

    std::filesystem::remove(runtime + "/bus");
    std::filesystem::create_symlink(socket, runtime + "/bus");
    EXPECT_EQ(keyring->Lookup().status, KeyringLookup::Status::Absent);
    ASSERT_TRUE(keyring->Store("over the runtime folder's bus"));
    EXPECT_EQ(keyring->Lookup().secret, "over the runtime folder's bus");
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

// Against scripts/secret-service-stand-in.py: each case tells it how to answer (JSON, see
// there), and it checks the requests it gets; a reply of other types than the service's
// or an error leaves no key and no crash.
TEST(SecretServiceStandIn, TakesOnlyWhatTheServiceAnswersAsTheAPISays)
{
    REQUIRE_KEYRING("stand-in");
    using Status = KeyringLookup::Status;
    struct Case {
        const char* answers;
        Status status;
        const char* secret;
        bool stored;
    };
    const Case cases[] = {
        {R"({"unlocked": [["text/plain", "the key"]]})", Status::Found, "the key", true},
        {R"({})", Status::Absent, "", true},
        // The first item that holds text, in the search's order; the reply has its own.
        {R"({"unlocked": [["image/png", "picture"], ["application/octet-stream", "\u00ff not UTF-8"],
                          ["application/octet-stream", "untyped"], ["text/plain", "typed"]], "locked": 1})",
         Status::Found, "untyped", true},
        {R"({"unlocked": [["", "no type"], ["text/plain; charset=utf8", "another type"]]})", Status::Locked, "", true},
        {R"({"unlocked": [["text/plain", "up to\u0000 a zero byte"]]})", Status::Found, "up to", true},
        {R"({"unlocked": [["image/png", "picture"]]})", Status::Locked, "", true},
        {R"({"locked": 2, "default": "locked"})", Status::Locked, "", false},
        {R"({"default": "none"})", Status::Absent, "", false},
        {R"({"prompt": true})", Status::Absent, "", false},
        {R"({"unlocked": [["text/plain", "k"]], "wrong": "SearchItems"})", Status::Unreachable, "", true},
        {R"({"unlocked": [["text/plain", "k"]], "wrong": "OpenSession"})", Status::Unreachable, "", false},
        {R"({"unlocked": [["text/plain", "k"]], "wrong": "GetSecrets"})", Status::Unreachable, "", true},
        {R"({"wrong": "ReadAlias"})", Status::Absent, "", false},
        {R"({"wrong": "Get"})", Status::Absent, "", false},
        {R"({"wrong": "CreateItem"})", Status::Absent, "", false},
        {R"({"unlocked": [["text/plain", "k"]], "fail": "SearchItems"})", Status::Unreachable, "", true},
        {R"({"unlocked": [["text/plain", "k"]], "fail": "GetSecrets"})", Status::Unreachable, "", true},
        {R"({"fail": "CreateItem"})", Status::Absent, "", false},
    };
    const std::string standIn = "dbus-send --session --print-reply=literal --dest=org.freedesktop.secrets "
                                "/org/freedesktop/secrets org.quillbox.Test.";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.answers);
        ASSERT_EQ(std::system((standIn + "Answer string:'" + test.answers + "' >/dev/null").c_str()), 0);
        auto keyring = platform::OpenSecretServiceKeyring("Ferrowind", FreshApplication());
        const KeyringLookup lookup = keyring->Lookup();
        EXPECT_EQ(lookup.status, test.status);
        EXPECT_EQ(lookup.secret, test.secret);
        EXPECT_EQ(keyring->Store("new key"), test.stored);
        EXPECT_EQ(Output(standIn + "Faults"), "");
    }
    // D-Bus carries only UTF-8 texts: a program file named otherwise has no keyring.
    auto misnamed = platform::OpenSecretServiceKeyring("Ferrowind", "quillbox-\xff");
    EXPECT_EQ(misnamed->Lookup().status, Status::Unreachable);
    EXPECT_FALSE(misnamed->Store("new key"));
}
#endif
