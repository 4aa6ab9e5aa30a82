#pragma once
// The password sealed with the user's key (UserKey.h) by XChaCha20-Poly1305 (libsodium),
// written as "qbx1:" + Base64(nonce | ciphertext and tag). A text that has been altered,
// or was sealed under another key, does not open.
#include <memory>
#include <optional>

#include "platform/SecretStore.h"
#include "platform/posix/UserKey.h"

namespace platform {

class SealedSecretProtector final : public SecretProtector {
public:
    static constexpr const char* MARKER = "qbx1:";

    explicit SealedSecretProtector(std::unique_ptr<UserKeyStore> keys);

    std::optional<std::string> Protect(const std::string& plain) override;
    bool IsProtected(const std::string& text) const override;
    std::optional<std::string> Unprotect(const std::string& text) override;

    // Why the last Protect or Unprotect failed; never holds the secret.
    const std::string& GetError() const { return m_error; }

private:
    std::optional<UserKey> Key(bool create);

    std::unique_ptr<UserKeyStore> m_keys;
    std::optional<UserKey> m_key;  // once found, kept for the run
    std::string m_error;
};

}  // namespace platform
