#include "realserver/TestCaTrust.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#include <wincrypt.h>
#endif

#ifdef _WIN32

namespace {

bool UnderWine()
{
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A prefix named for this run (scripts/wine-env.sh makes a copy of its cache), never the
// user's default one nor the cached original that later copies start from.
bool InThrowAwayPrefix()
{
    const char* prefix = std::getenv("WINEPREFIX");
    const char* cache = std::getenv("QUILLBOX_WINE_CACHE");
    if (prefix == nullptr || *prefix == '\0')
        return false;
    return cache == nullptr || *cache == '\0' || std::string(prefix).rfind(cache, 0) != 0;
}

}  // namespace

bool TrustTestCa(const std::string& caFile, std::string& why)
{
    if (!UnderWine()) {
        why = "the test CA is added to a Root store only in a Wine test prefix, never on a real Windows";
        return false;
    }
    if (!InThrowAwayPrefix()) {
        why = "the test CA goes only into a prefix of this run: start one with scripts/wine-env.sh";
        return false;
    }
    std::ifstream in(caFile, std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DWORD size = 0;
    if (pem.empty() || !::CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
        why = "cannot read the test CA " + caFile;
        return false;
    }
    std::string der(size, '\0');
    ::CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, reinterpret_cast<BYTE*>(&der[0]), &size, nullptr, nullptr);
    // ctest runs many test programs at once, and each one comes here. The first adds the
    // CA and the others find it: one at a time, and never replacing it, since a program
    // that builds a chain while another rewrites the CA sees a broken one.
    const HANDLE turn = ::CreateMutexA(nullptr, FALSE, "Local\\quillbox-test-ca");
    if (turn != nullptr)
        ::WaitForSingleObject(turn, 30000);
    const HCERTSTORE root = ::CertOpenSystemStoreA(0, "Root");
    const bool added = root != nullptr &&
                       ::CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                          size, CERT_STORE_ADD_USE_EXISTING, nullptr);
    if (root != nullptr)
        ::CertCloseStore(root, 0);
    if (turn != nullptr) {
        ::ReleaseMutex(turn);
        ::CloseHandle(turn);
    }
    if (!added)
        why = "cannot add the test CA to the prefix's Root store";
    return added;
}

#else

bool TrustTestCa(const std::string& caFile, std::string& why)
{
    std::ifstream in(caFile);
    if (!in) {
        why = "cannot read the test CA " + caFile;
        return false;
    }
    // OpenSSL's default trust file for this process, read at each new connection.
    ::setenv("SSL_CERT_FILE", caFile.c_str(), 1);
    return true;
}

#endif
