#pragma once
// A protector whose protected form is the marker "fake-protected:" and the secret in
// hexadecimal: easy to read in a test, and never the secret's own bytes. With
// available false it has no protection to offer, as on a machine without one.
#include <optional>
#include <string>

#include "platform/SecretStore.h"

class FakeSecretProtector final : public platform::SecretProtector {
public:
    static constexpr const char* kMarker = "fake-protected:";

    std::optional<std::string> Protect(const std::string& plain) override;
    bool IsProtected(const std::string& text) const override;
    std::optional<std::string> Unprotect(const std::string& text) override;

    bool available = true;
};
