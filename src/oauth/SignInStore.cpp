/*
 * Keeps an account's refresh token in a small text file, protected before it is written.
 * AccountName turns the user and the provider's settings into a key, FileName turns that key into
 * a file name, and Load, Keep and Forget work on the file under one mutex. Keep writes three lines
 * (format, account, token), Load checks them before it opens the token, and Forget leaves an empty
 * file that Load takes as no sign-in.
 */
#include "oauth/SignInStore.h"

#include "base/Sha256.h"

namespace {

// Load compares this text byte for byte, so changing it makes files written before unreadable.
const char kFormatLine[] = "quillbox sign-in 1";

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += digits[(static_cast<unsigned char>(c) >> 4) & 15];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// The account's name on one line: its line breaks and control characters escaped.
std::string OneLine(const std::string& text)
{
    std::string line;
    // The percent sign is escaped too, so two different names cannot give the same line: a line
    // feed becomes %0a, a literal %0a becomes %250a.
    for (const char c : text)
        line += static_cast<unsigned char>(c) < 0x20 || c == '%' ? "%" + Hex(std::string(1, c)) : std::string(1, c);
    return line;
}

}  // namespace

// files is held by reference and must outlive the store. secrets may be null: Keep then fails and
// Load reports a non-empty file as unreadable.
CSignInStore::CSignInStore(platform::Files& files, std::unique_ptr<platform::SecretProtector> secrets)
    : m_files(files), m_secrets(std::move(secrets))
{
}

std::string CSignInStore::AccountName(const std::string& user, const OAuthProvider& provider)
{
    // The scopes too: a refresh token gives access tokens of the scopes it was granted.
    return user + " at " + provider.tokenUrl + " for " + provider.clientId + " with " + provider.scopes;
}

std::string CSignInStore::FileName(const std::string& account)
{
    // The 32 hex digits stand for the first 16 bytes of the hash.
    return "signin-" + Hex(Sha256(account)).substr(0, 32) + ".txt";
}

CSignInStore::Loaded CSignInStore::Load(const std::string& account)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Loaded loaded;
    const platform::StateFile file = m_files.ReadStateFile(FileName(account), MAX_FILE_SIZE);
    switch (file.status) {
    case platform::StateFile::Status::Missing:
        return loaded;
    case platform::StateFile::Status::NotOwn:
    case platform::StateFile::Status::Unreadable:
        loaded.status = Loaded::Status::Unreadable;
        loaded.why = file.failure;
        return loaded;
    case platform::StateFile::Status::Read:
        break;
    }
    // This has to come before the format check, which would report an empty file as unreadable.
    if (file.bytes.empty())
        return loaded;  // forgotten
    const std::string expected = std::string(kFormatLine) + "\n" + OneLine(account) + "\n";
    const std::size_t end = file.bytes.find('\n', expected.size());
    loaded.status = Loaded::Status::Unreadable;
    // The account line is compared as well, because the file name carries just half of the hash. A
    // file cut off before the token's line break is refused too.
    if (file.bytes.compare(0, expected.size(), expected) != 0 || end == std::string::npos) {
        loaded.why = FileName(account) + " is not this account's kept sign-in";
        return loaded;
    }
    const std::string kept = file.bytes.substr(expected.size(), end - expected.size());
    if (!m_secrets || !m_secrets->IsProtected(kept)) {
        loaded.why = FileName(account) + " holds no protected sign-in";
        return loaded;
    }
    const std::optional<std::string> token = m_secrets->Unprotect(kept);
    if (!token) {
        loaded.why = "the kept sign-in cannot be opened: the keyring is locked or its key is lost";
        return loaded;
    }
    loaded.status = Loaded::Status::Kept;
    loaded.refreshToken = *token;
    return loaded;
}

bool CSignInStore::Keep(const std::string& account, const std::string& refreshToken, std::string& why)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const std::optional<std::string> kept = m_secrets ? m_secrets->Protect(refreshToken) : std::nullopt;
    if (!kept) {
        why = "no protection is at hand to keep the sign-in with";
        return false;
    }
    // The closing line break is required: Load takes the token up to it.
    return m_files.ReplaceStateFile(FileName(account), std::string(kFormatLine) + "\n" + OneLine(account) + "\n" + *kept +
                                                           "\n",
                                    why);
}

bool CSignInStore::Forget(const std::string& account, std::string& why)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_files.ReplaceStateFile(FileName(account), "", why);
}
