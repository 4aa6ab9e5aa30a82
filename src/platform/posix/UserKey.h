#pragma once
// The user's key that seals the stored password, and where it is kept.
//
// The key file (0600, in the user's data folder) either holds the key itself, as one
// line of Base64, or says "secret-service": then the key is the application's item in
// the desktop's keyring. The rules keep every key that has sealed a password:
//   - a key file that holds a key is used, whatever the keyring holds;
//   - a file that points to the keyring is followed; while the keyring is locked or
//     unreachable there is no key (nothing is opened or sealed), never a new one;
//   - with no file, a key found in the keyring is used (and the file made to point to it);
//   - only when neither has a key is a new one made: kept in the keyring when it takes it,
//     else in the key file;
//   - a key file that is neither is left alone and gives no key.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/posix/Keyring.h"

namespace platform {

constexpr std::size_t USER_KEY_SIZE = 32;

// Key bytes, wiped from memory when dropped.
class UserKey {
public:
    UserKey() = default;
    ~UserKey();
    UserKey(const UserKey& other) : m_bytes(other.m_bytes) {}
    UserKey& operator=(const UserKey& other);
    unsigned char* Data() { return m_bytes.data(); }
    const unsigned char* Data() const { return m_bytes.data(); }

private:
    std::array<unsigned char, USER_KEY_SIZE> m_bytes{};
};

class UserKeyStore {
public:
    // keyring may be null: then only the key file serves.
    UserKeyStore(std::string keyFilePath, std::unique_ptr<Keyring> keyring);

    // The key, or std::nullopt when there is none to be had now; with create, a new key
    // is made when none exists anywhere.
    std::optional<UserKey> Get(bool create);
    // Why the last Get gave no key; names files, never holds key bytes.
    const std::string& GetError() const { return m_error; }
    const std::string& KeyFilePath() const { return m_keyFilePath; }

    static constexpr const char* KEYRING_REFERENCE = "secret-service";

private:
    std::optional<UserKey> FromKeyring(const KeyringLookup& lookup);
    std::optional<UserKey> MakeKey(KeyringLookup::Status keyringStatus, bool fileHoldsReference);
    bool WriteKeyFile(const std::string& line, bool replaceReference);

    std::string m_keyFilePath;
    std::unique_ptr<Keyring> m_keyring;
    std::string m_error;
};

}  // namespace platform
