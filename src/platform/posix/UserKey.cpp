/*
 * Finds or makes the user's secret key, which lives as Base64 either in a key file or in the
 * keyring, with the file then holding a reference line. Get reads the file first and turns to the
 * keyring when the file is missing or holds the reference; MakeKey runs only when the caller
 * allows creation. A failure returns nothing and leaves its reason in m_error.
 */
#include "platform/posix/UserKey.h"

#include <sodium.h>

#include "base/Base64.h"
#include "platform/posix/PrivateFiles.h"

namespace platform {

namespace {

// Takes its own copy of the text and wipes it; callers still wipe theirs. Line ends are dropped
// because the file's line has one and the keyring's item does not.
std::optional<UserKey> KeyFromText(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::optional<std::string> bytes = Base64Decode(text);
    sodium_memzero(text.data(), text.size());
    // The size must match exactly, since the copy below writes as many bytes as were decoded into
    // a key of fixed size.
    if (!bytes || bytes->size() != USER_KEY_SIZE) {
        if (bytes)
            sodium_memzero(bytes->data(), bytes->size());
        return std::nullopt;
    }
    UserKey key;
    std::copy(bytes->begin(), bytes->end(), key.Data());
    sodium_memzero(bytes->data(), bytes->size());
    return key;
}

std::string TextOfKey(const UserKey& key)
{
    return Base64Encode(std::string(reinterpret_cast<const char*>(key.Data()), USER_KEY_SIZE));
}

void Wipe(std::string& text) { sodium_memzero(text.data(), text.size()); }

}  // namespace

// sodium_memzero is not optimised away, as a plain memset on a dying object may be.
UserKey::~UserKey() { sodium_memzero(m_bytes.data(), m_bytes.size()); }

UserKey& UserKey::operator=(const UserKey& other)
{
    m_bytes = other.m_bytes;
    return *this;
}

UserKeyStore::UserKeyStore(std::string keyFilePath, std::unique_ptr<Keyring> keyring)
    : m_keyFilePath(std::move(keyFilePath)), m_keyring(std::move(keyring))
{
}

std::optional<UserKey> UserKeyStore::Get(bool create)
{
    m_error.clear();
    std::string content;
    FileFailure failure;
    const SmallFile found = ReadSmallFile(m_keyFilePath, 4096, content, failure);
    // Neither case may pass for a missing file: going on could make a second key while the first
    // still exists.
    if (found == SmallFile::Unreadable || found == SmallFile::Oversized) {
        m_error = failure;
        return std::nullopt;
    }
    if (found == SmallFile::Read) {
        // The match is exact, newline included, as this class writes the line. Other content is
        // read as a key.
        const bool reference = content == std::string(KEYRING_REFERENCE) + "\n";
        if (!reference) {
            std::optional<UserKey> key = KeyFromText(content);
            Wipe(content);
            if (!key)
                m_error = "the key file " + m_keyFilePath + " holds no key";
            return key;
        }
        const KeyringLookup lookup = m_keyring ? m_keyring->Lookup() : KeyringLookup();
        // Only Absent permits a new key here. A locked or unreachable keyring may still hold the
        // old one, so those end in FromKeyring with an error.
        if (lookup.status == KeyringLookup::Status::Absent && create)
            return MakeKey(lookup.status, true);  // the keyring's item was removed: nothing left to keep
        return FromKeyring(lookup);
    }
    // No key file yet.
    const KeyringLookup lookup = m_keyring ? m_keyring->Lookup() : KeyringLookup();
    if (lookup.status == KeyringLookup::Status::Found) {
        std::optional<UserKey> key = FromKeyring(lookup);
        if (key)
            WriteKeyFile(std::string(KEYRING_REFERENCE) + "\n", false);  // a hint only: the keyring holds the key
        return key;
    }
    // Locked stops even a caller that wants a key made, because the keyring may already hold one.
    // With create set, an unreachable keyring goes on to MakeKey, which then puts the key in the
    // file.
    if (lookup.status == KeyringLookup::Status::Locked || !create)
        return FromKeyring(lookup);
    return MakeKey(lookup.status, false);
}

std::optional<UserKey> UserKeyStore::FromKeyring(const KeyringLookup& lookup)
{
    switch (lookup.status) {
    case KeyringLookup::Status::Found: {
        std::string secret = lookup.secret;
        std::optional<UserKey> key = KeyFromText(secret);
        Wipe(secret);
        if (!key)
            m_error = "the keyring's item holds no key";
        return key;
    }
    case KeyringLookup::Status::Locked:
        m_error = "the keyring that holds the key is locked";
        break;
    case KeyringLookup::Status::Absent:
        m_error = "there is no key yet";
        break;
    case KeyringLookup::Status::Unreachable:
        m_error = "the keyring that holds the key cannot be reached";
        break;
    }
    return std::nullopt;
}

// Tries the keyring only when it answered Absent, and otherwise, or when storing fails, writes the
// key itself to the file. fileHoldsReference tells whether that write replaces an existing
// reference or creates the file.
std::optional<UserKey> UserKeyStore::MakeKey(KeyringLookup::Status keyringStatus, bool fileHoldsReference)
{
    UserKey key;
    randombytes_buf(key.Data(), USER_KEY_SIZE);
    std::string text = TextOfKey(key);
    if (keyringStatus == KeyringLookup::Status::Absent && m_keyring && m_keyring->Store(text)) {
        // Store's success is not enough: the key is read back and compared, since one that cannot
        // be found again would be lost to the next run. If it differs, the file takes the key.
        KeyringLookup check = m_keyring->Lookup();
        const bool kept = check.status == KeyringLookup::Status::Found && check.secret == text;
        Wipe(check.secret);
        if (kept) {
            Wipe(text);
            if (!fileHoldsReference)
                WriteKeyFile(std::string(KEYRING_REFERENCE) + "\n", false);
            return key;
        }
    }
    const bool written = WriteKeyFile(text + "\n", fileHoldsReference);
    Wipe(text);
    if (!written) {
        // Another run of the program may have made its key at the same moment: use that.
        std::string content;
        FileFailure failure;
        // The key made above is dropped so that both runs share one. If this read brings none
        // either, m_error keeps the reason of the failed write.
        if (!fileHoldsReference && ReadSmallFile(m_keyFilePath, 4096, content, failure) == SmallFile::Read) {
            std::optional<UserKey> theirs = KeyFromText(content);
            Wipe(content);
            if (theirs)
                return theirs;
        }
        return std::nullopt;
    }
    return key;
}

bool UserKeyStore::WriteKeyFile(const std::string& line, bool replaceReference)
{
    FileFailure failure;
    // The folder must exist before the file is written. The first step that fails ends the chain,
    // so failure describes that step.
    const bool written = MakePrivateFolders(FolderOf(m_keyFilePath), failure) &&
                         (replaceReference ? ReplaceFileAtomically(m_keyFilePath, line, failure)
                                           : CreateFileAtomically(m_keyFilePath, line, failure));
    if (!written)
        m_error = failure;
    return written;
}

}  // namespace platform
