/*
 * Seals a text with the user's key into a marked Base64 string and opens it again. Protect and
 * Unprotect both get the key through Key, which asks the key store until it has one and then keeps
 * it; a failure comes back as an empty optional with the reason in m_error. The marker shows which
 * texts are sealed and is authenticated with them, so changing MARKER makes stored texts
 * unreadable.
 */
#include "platform/posix/SealedSecretProtector.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "base/Base64.h"
#include "platform/posix/UserFolders.h"

namespace platform {

namespace {

constexpr std::size_t NONCE_SIZE = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TAG_SIZE = crypto_aead_xchacha20poly1305_ietf_ABYTES;
static_assert(USER_KEY_SIZE == crypto_aead_xchacha20poly1305_ietf_KEYBYTES, "the user key fits the cipher");

// The marker is bound to the sealed bytes as associated data.
const unsigned char* MarkerBytes() { return reinterpret_cast<const unsigned char*>(SealedSecretProtector::MARKER); }
std::size_t MarkerSize() { return std::strlen(SealedSecretProtector::MARKER); }

}  // namespace

SealedSecretProtector::SealedSecretProtector(std::unique_ptr<UserKeyStore> keys) : m_keys(std::move(keys))
{
    // sodium_init returns 1 when the library is already set up, so only a negative result counts
    // as failure.
    if (sodium_init() < 0)
        m_keys.reset();  // no working random source: nothing is sealed or opened
}

std::optional<UserKey> SealedSecretProtector::Key(bool create)
{
    if (!m_key && m_keys) {
        m_key = m_keys->Get(create);
        if (!m_key)
            m_error = m_keys->GetError();
    } else if (!m_keys) {
        m_error = "no random source for the password's protection";
    }
    return m_key;
}

std::optional<std::string> SealedSecretProtector::Protect(const std::string& plain)
{
    m_error.clear();
    const std::optional<UserKey> key = Key(true);
    if (!key)
        return std::nullopt;
    // Nonce, ciphertext and tag lie in one buffer: 8 bytes of text make 24 + 8 + 16 = 48, or 64
    // Base64 characters after the marker.
    std::vector<unsigned char> sealed(NONCE_SIZE + plain.size() + TAG_SIZE);
    // A nonce must not repeat under the same key, so each call draws a new random one; the same
    // text therefore seals differently each time.
    randombytes_buf(sealed.data(), NONCE_SIZE);
    unsigned long long sealedSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + NONCE_SIZE, &sealedSize,
                                               reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                               MarkerBytes(), MarkerSize(), nullptr, sealed.data(), key->Data());
    return MARKER + Base64Encode(std::string(reinterpret_cast<const char*>(sealed.data()), NONCE_SIZE + sealedSize));
}

bool SealedSecretProtector::IsProtected(const std::string& text) const
{
    return text.compare(0, MarkerSize(), MARKER) == 0;
}

std::optional<std::string> SealedSecretProtector::Unprotect(const std::string& text)
{
    m_error.clear();
    if (!IsProtected(text)) {
        m_error = "not a protected text";
        return std::nullopt;
    }
    const std::optional<std::string> sealed = Base64Decode(text.substr(MarkerSize()));
    // Keeps the size subtractions below from wrapping around; a size of exactly nonce and tag is a
    // sealed empty text.
    if (!sealed || sealed->size() < NONCE_SIZE + TAG_SIZE) {
        m_error = "the protected text is damaged";
        return std::nullopt;
    }
    // Does not ask for a new key, which could not open a text sealed earlier.
    const std::optional<UserKey> key = Key(false);
    if (!key)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sealed->data());
    // The extra byte keeps the buffer non-empty when the text is empty.
    std::vector<unsigned char> plain(sealed->size() - NONCE_SIZE - TAG_SIZE + 1);
    unsigned long long plainSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plainSize, nullptr, bytes + NONCE_SIZE,
                                                   sealed->size() - NONCE_SIZE, MarkerBytes(), MarkerSize(), bytes,
                                                   key->Data()) != 0) {
        m_error = "the protected text does not open with this user's key";
        return std::nullopt;
    }
    std::string result(reinterpret_cast<const char*>(plain.data()), plainSize);
    // Wipes the working copy in a way the compiler will not drop; the returned string still holds
    // the secret.
    sodium_memzero(plain.data(), plain.size());
    return result;
}

std::unique_ptr<SecretProtector> OpenUserSecretProtector(const std::string& company, const std::string& application)
{
    const std::string keyFile = UserDataFolder() + "/" + PathPartOf(company) + "/" + PathPartOf(application) + ".key";
    return std::make_unique<SealedSecretProtector>(
        std::make_unique<UserKeyStore>(keyFile, OpenSecretServiceKeyring(company, application)));
}

}  // namespace platform
