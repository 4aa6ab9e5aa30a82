/*
 * Turns a secret into marked hexadecimal text and back. Unprotect takes only text with the marker
 * and whole pairs of digits, and gives nullopt for anything else; an empty secret becomes the bare
 * marker.
 */
#include "fakes/FakeSecretProtector.h"

#include <cstring>

namespace {

// Upper-case digits give -1, as Protect never writes them.
int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> FakeSecretProtector::Protect(const std::string& plain)
{
    if (!available)
        return std::nullopt;
    static const char kDigits[] = "0123456789abcdef";
    std::string text = kMarker;
    // As unsigned, a byte above 0x7F still shifts to an index from 0 to 15; 0x4B becomes "4b".
    for (unsigned char byte : plain) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

bool FakeSecretProtector::IsProtected(const std::string& text) const
{
    return text.compare(0, std::strlen(kMarker), kMarker) == 0;
}

std::optional<std::string> FakeSecretProtector::Unprotect(const std::string& text)
{
    if (!available || !IsProtected(text))
        return std::nullopt;
    const std::string digits = text.substr(std::strlen(kMarker));
    if (digits.size() % 2 != 0)
        return std::nullopt;
    std::string plain;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = HexValue(digits[i]), low = HexValue(digits[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        plain += static_cast<char>(high << 4 | low);
    }
    return plain;
}
