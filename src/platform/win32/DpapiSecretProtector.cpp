/*
 * Seals a text with DPAPI and opens it again, carrying the binary blob as marked Base64 so that it
 * can be stored as text. Both directions pass the same entropy, so a changed entropy leaves
 * earlier texts unreadable. Refusals, by the marker check, the decoding or the system, come back
 * as an empty optional.
 */
#include "platform/win32/DpapiSecretProtector.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>

#include "base/Base64.h"
#include "base/Cp1251.h"

namespace platform {

namespace {

DATA_BLOB BlobOf(const std::string& bytes)
{
    DATA_BLOB blob;
    blob.cbData = static_cast<DWORD>(bytes.size());
    // The blob borrows the string's memory, so the string must outlive the call that uses it; the
    // cast only satisfies the API's non-const field.
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

}  // namespace

std::optional<std::string> DpapiSecretProtector::Protect(const std::string& plain)
{
    DATA_BLOB in = BlobOf(plain);
    DATA_BLOB entropy = BlobOf(m_entropy);
    DATA_BLOB out = {};
    if (!::CryptProtectData(&in, L"", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    const std::string sealed(reinterpret_cast<const char*>(out.pbData), out.cbData);
    ::LocalFree(out.pbData);
    return MARKER + Base64Encode(sealed);
}

bool DpapiSecretProtector::IsProtected(const std::string& text) const
{
    // A text shorter than the marker compares unequal, so an empty one is simply not protected.
    return text.compare(0, std::strlen(MARKER), MARKER) == 0;
}

std::optional<std::string> DpapiSecretProtector::Unprotect(const std::string& text)
{
    if (!IsProtected(text))
        return std::nullopt;
    const std::optional<std::string> sealed = Base64Decode(text.substr(std::strlen(MARKER)));
    if (!sealed || sealed->empty())
        return std::nullopt;
    DATA_BLOB in = BlobOf(*sealed);
    DATA_BLOB entropy = BlobOf(m_entropy);
    DATA_BLOB out = {};
    if (!::CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    // The system's buffer holds the plain text too, so it is wiped after copying and before it is
    // freed.
    std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
    ::SecureZeroMemory(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    return plain;
}

std::unique_ptr<SecretProtector> OpenUserSecretProtector(const std::string& company, const std::string& application)
{
    // The name as earlier versions made it, so that what they protected opens.
    return std::make_unique<DpapiSecretProtector>(Cp1251OrUtf8(company + "\\" + application));
}

}  // namespace platform
