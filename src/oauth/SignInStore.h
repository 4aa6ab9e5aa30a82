#pragma once
// The sign-ins the program keeps: for each account, its refresh token, protected as the
// password is (platform::SecretProtector: DPAPI on Windows, the key in the Secret Service
// or the sealed key file on Linux), in a state file of its own beside the seen messages,
// never in the profile. A token the protector cannot protect is not kept at all.
//
// The file: a first line naming the format, a line naming the account, the protected
// token. The account's name is the user, the provider's token endpoint, client id and
// scopes (AccountName); the file's name a hash of it, so no setting becomes part of a path.
#include <memory>
#include <mutex>
#include <string>

#include "oauth/Provider.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"

class CSignInStore {
public:
    static constexpr std::size_t MAX_FILE_SIZE = 64 * 1024;

    // secrets: a protector of the store's own (it is used from the checks' threads).
    CSignInStore(platform::Files& files, std::unique_ptr<platform::SecretProtector> secrets);

    static std::string AccountName(const std::string& user, const OAuthProvider& provider);
    static std::string FileName(const std::string& account);

    struct Loaded {
        enum class Status {
            Kept,        // refreshToken holds it
            None,        // no sign-in is kept
            Unreadable,  // why says what keeps it from being read
        };
        Status status = Status::None;
        std::string refreshToken;
        std::string why;
    };
    Loaded Load(const std::string& account);
    // Keeps refreshToken for account, protected; false with why.
    bool Keep(const std::string& account, const std::string& refreshToken, std::string& why);
    // Keeps none for account any more.
    bool Forget(const std::string& account, std::string& why);

private:
    std::mutex m_mutex;
    platform::Files& m_files;
    std::unique_ptr<platform::SecretProtector> m_secrets;
};
