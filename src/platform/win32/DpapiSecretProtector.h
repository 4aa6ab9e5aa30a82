#pragma once
// The password protected with the Windows data-protection API, bound to the current user
// (CryptProtectData, never with any user interface), written as "qbxdp1:" + Base64 of the
// protected blob. The application's name goes in as extra entropy, so the blob opens
// only for this user and this application.
#include <string>

#include "platform/SecretStore.h"

namespace platform {

class DpapiSecretProtector final : public SecretProtector {
public:
    static constexpr const char* MARKER = "qbxdp1:";

    explicit DpapiSecretProtector(std::string entropy) : m_entropy(std::move(entropy)) {}

    std::optional<std::string> Protect(const std::string& plain) override;
    bool IsProtected(const std::string& text) const override;
    std::optional<std::string> Unprotect(const std::string& text) override;

private:
    std::string m_entropy;
};

}  // namespace platform
