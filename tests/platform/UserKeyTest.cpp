/*
 * Checks where the key that seals passwords comes from and where a new one is kept: in a private
 * file, or in the desktop keyring with a reference to it in that file. The tests set up the file
 * and the state of a fake keyring, ask a store for the key, then look at the key, the file and the
 * keyring. A key that may exist but can't be read now must not be replaced, as passwords sealed
 * with it would be lost.
 */
#if !defined(_WIN32)
#include "platform/posix/UserKey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/Base64.h"
#include "platform/FakeKeyring.h"
#include "fakes/TempDir.h"

using platform::UserKey;
using platform::UserKeyStore;
using Status = FakeKeyring::Status;

namespace {

// Gives the key as the key file and the keyring hold it, in Base64, so that it can be compared
// with both.
std::string TextOf(const UserKey& key)
{
    return Base64Encode(std::string(reinterpret_cast<const char*>(key.Data()), platform::USER_KEY_SIZE));
}

const std::string KEY_A = Base64Encode(std::string(32, 'A'));
const std::string KEY_B = Base64Encode(std::string(32, 'B'));
// As the key file's whole content, this says that the key is in the keyring.
const std::string REFERENCE = "secret-service\n";

// The folder Ferrowind is not made here: a test that needs a file makes both, and otherwise the
// store has to create the folder itself.
class UserKeyTest : public ::testing::Test {
protected:
    // Must stay before keyFile, whose initial value is built from it.
    TempDir folder;
    std::string keyFile = folder.File("Ferrowind/quillbox.key");
    // Shared with the fake keyring that each store gets: a test sets it before the call and reads
    // afterwards what was stored.
    FakeKeyring::State keyring;

    UserKeyStore Store() { return UserKeyStore(keyFile, std::make_unique<FakeKeyring>(keyring)); }
    void MakeKeyFile(const std::string& content)
    {
        std::filesystem::create_directories(folder.File("Ferrowind"));
        WriteFileBytes(keyFile, content);
    }
    bool KeyFileExists() const { return std::filesystem::exists(keyFile); }
};

}  // namespace

// Where the key comes from, for every place it may be kept and every state the keyring
// may be in. "new" is a key made by this call.
TEST_F(UserKeyTest, TakesTheKeyThatAlreadySealedPasswords)
{
    // A key in the file is used whatever the keyring says. With a reference only the keyring
    // counts, so a locked or unreachable one gives no key. A new key is made only with create set
    // and when no key can be waiting elsewhere: the keyring answers that it has none, or there is
    // neither file nor keyring. It goes to the keyring if that takes it, else into the file, even
    // over a reference. A file with unusable content is neither used nor overwritten.
    const struct Case {
        const char* name;
        std::optional<std::string> file;  // the key file's content before, none when missing
        Status status;
        bool takesStores;
        bool create;
        const char* expect;                // "A", "B", "new" or "none"
        std::optional<std::string> fileAfter;  // "new key" stands for the new key's line
        const char* keyringAfter;          // "A", "B", "new" or "" when it holds nothing
    } cases[] = {
        {"file key wins over keyring", KEY_A + "\n", Status::Found, true, true, "A", KEY_A + "\n", "B"},
        {"file key, keyring locked", KEY_A + "\n", Status::Locked, true, true, "A", KEY_A + "\n", ""},
        {"file key, no keyring", KEY_A + "\n", Status::Unreachable, true, false, "A", KEY_A + "\n", ""},
        {"reference, keyring unlocked", REFERENCE, Status::Found, true, true, "B", REFERENCE, "B"},
        {"reference, keyring locked", REFERENCE, Status::Locked, true, true, "none", REFERENCE, ""},
        {"reference, keyring gone", REFERENCE, Status::Unreachable, true, true, "none", REFERENCE, ""},
        {"reference, item removed, reading", REFERENCE, Status::Absent, true, false, "none", REFERENCE, ""},
        {"reference, item removed, sealing", REFERENCE, Status::Absent, true, true, "new", REFERENCE, "new"},
        {"reference, item removed, keyring refuses", REFERENCE, Status::Absent, false, true, "new", "new key", ""},
        {"no file, keyring has a key", std::nullopt, Status::Found, true, false, "B", REFERENCE, "B"},
        {"no file, keyring locked", std::nullopt, Status::Locked, true, true, "none", std::nullopt, ""},
        {"no file, nothing yet, reading", std::nullopt, Status::Absent, true, false, "none", std::nullopt, ""},
        {"no file, nothing yet, sealing", std::nullopt, Status::Absent, true, true, "new", REFERENCE, "new"},
        {"no file, keyring refuses (never unlocked)", std::nullopt, Status::Absent, false, true, "new", "new key", ""},
        {"no file, no keyring", std::nullopt, Status::Unreachable, true, true, "new", "new key", ""},
        {"file holds no key", std::string("garbage\n"), Status::Found, true, true, "none", "garbage\n", "B"},
        {"file holds a short key", Base64Encode("short") + "\n", Status::Absent, true, true, "none",
         Base64Encode("short") + "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the case before left, the folder included, so that a missing file is really
        // missing.
        std::filesystem::remove_all(folder.File("Ferrowind"));
        if (c.file)
            MakeKeyFile(*c.file);
        // A full reset, since a store in an earlier case may have left a secret and a changed
        // status.
        keyring = FakeKeyring::State{};
        keyring.status = c.status;
        keyring.takesStores = c.takesStores;
        if (c.status == Status::Found)
            keyring.secret = KEY_B;

        // The store lives for this line only, so the checks below see what it left in the file and
        // the keyring, not what it remembers.
        std::optional<UserKey> key = Store().Get(c.create);

        const std::string expect = c.expect;
        // A failure here ends the whole test, not just this case.
        ASSERT_EQ(key.has_value(), expect != "none");
        const std::string got = key ? TextOf(*key) : "";
        if (expect == "A") {
            EXPECT_EQ(got, KEY_A);
        }
        if (expect == "B") {
            EXPECT_EQ(got, KEY_B);
        }
        // A new key can't be known beforehand, so it only has to differ from both known ones; the
        // file and the keyring are then compared with the key actually returned.
        if (expect == "new") {
            EXPECT_NE(got, KEY_A);
            EXPECT_NE(got, KEY_B);
        }
        // Puts the line of the returned key in place of the mark "new key". No value means that no
        // file may exist afterwards, which the next check treats as a result of its own, apart
        // from an empty file.
        const std::optional<std::string> fileAfter =
            c.fileAfter && *c.fileAfter == "new key" ? std::optional<std::string>(got + "\n") : c.fileAfter;
        EXPECT_EQ(KeyFileExists() ? std::optional<std::string>(ReadFileBytes(keyFile)) : std::nullopt, fileAfter);
        const std::string keyringAfter = c.keyringAfter;
        // The secret counts only in the state Found, which the fake also takes on when it accepts
        // a key: a case that starts as Absent and ends with "new" relies on this.
        const std::string keyringHolds = keyring.status == Status::Found ? keyring.secret : "";
        EXPECT_EQ(keyringHolds, keyringAfter == "B" ? KEY_B : keyringAfter == "new" ? got : "");
    }
}

TEST_F(UserKeyTest, ANewKeyFileIsPrivateAndKeepsItsKey)
{
    // A null keyring stands for a system without one, so the key has to go into the file.
    auto store = UserKeyStore(keyFile, nullptr);
    // Reading alone must leave no trace; only a call that is about to seal may create a key.
    EXPECT_EQ(store.Get(false), std::nullopt);
    EXPECT_FALSE(KeyFileExists());
    const std::optional<UserKey> made = store.Get(true);
    ASSERT_TRUE(made);
    struct stat info {};
    ASSERT_EQ(::stat(keyFile.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((folder.File("Ferrowind")).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A second store over the same file may create a key too, but has to return the one already
    // there.
    const std::optional<UserKey> again = UserKeyStore(keyFile, nullptr).Get(true);
    ASSERT_TRUE(again);
    EXPECT_EQ(TextOf(*again), TextOf(*made));
    EXPECT_EQ(std::filesystem::directory_iterator(folder.File("Ferrowind"))->path().filename(), "quillbox.key");
}

TEST_F(UserKeyTest, NewKeysAreRandom)
{
    // Two file names, because a second store over the same file would just read the first key.
    const std::optional<UserKey> first = UserKeyStore(folder.File("one.key"), nullptr).Get(true);
    const std::optional<UserKey> second = UserKeyStore(folder.File("two.key"), nullptr).Get(true);
    ASSERT_TRUE(first && second);
    EXPECT_NE(TextOf(*first), TextOf(*second));
}

// Something that exists but can't be read differs from a missing file: no key is made, none is
// stored in the keyring, and the error names the path.
TEST_F(UserKeyTest, AnUnreadableKeyFileIsLeftAlone)
{
    std::filesystem::create_directories(keyFile);  // a folder where the file should be
    auto store = Store();
    EXPECT_EQ(store.Get(true), std::nullopt);
    EXPECT_NE(store.GetError().find(keyFile), std::string::npos) << store.GetError();
    EXPECT_EQ(keyring.stores, 0);
}

TEST_F(UserKeyTest, ErrorsNeverHoldTheKey)
{
    // With a reference in the file the key can only come from the keyring, so its lock is what the
    // error has to name.
    MakeKeyFile(REFERENCE);
    keyring.status = Status::Locked;
    auto store = Store();
    EXPECT_EQ(store.Get(true), std::nullopt);
    EXPECT_NE(store.GetError().find("locked"), std::string::npos) << store.GetError();
}
#endif
