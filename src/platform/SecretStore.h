#pragma once
// Protection of a secret (the stored password) bound to the current user: the secret is
// turned into a text that only this user, on this machine, can turn back. The text
// carries a marker, so a protected value can be told apart from a plain one.
#include <memory>
#include <optional>
#include <string>

namespace platform {

class SecretProtector {
public:
    virtual ~SecretProtector() = default;
    // The protected form of plain as text, or std::nullopt when no protection is at hand.
    virtual std::optional<std::string> Protect(const std::string& plain) = 0;
    // True when text carries this protector's marker.
    virtual bool IsProtected(const std::string& text) const = 0;
    // The secret inside a protected text, or std::nullopt when it cannot be recovered
    // (another user or key, a damaged or altered text, or no marker at all).
    virtual std::optional<std::string> Unprotect(const std::string& text) = 0;
};

// The current user's protection for this application under the company name.
std::unique_ptr<SecretProtector> OpenUserSecretProtector(const std::string& company, const std::string& application);

}  // namespace platform
