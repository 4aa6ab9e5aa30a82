/*
 * Judges loopback from the text alone, with no name lookup. The host check lowers the case and
 * drops a final dot, then falls back on the address check, which knows the IPv6 forms and leaves
 * dotted numbers to the IPv4 check.
 */
#include "base/Loopback.h"

#include <cctype>

namespace {

// "127.", then three more dot-separated numbers: an IPv4 loopback address.
bool IsLoopbackV4(const std::string& text)
{
    if (text.compare(0, 4, "127.") != 0)
        return false;
    int dots = 0;
    bool digit = false;
    for (std::size_t i = 4; i < text.size(); ++i) {
        if (text[i] == '.') {
            // Two dots in a row, as in "127..0.1", end here.
            if (!digit)
                return false;
            ++dots;
            digit = false;
        } else if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            digit = true;
        } else {
            return false;
        }
    }
    return dots == 2 && digit;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool IsLoopbackAddress(const std::string& numeric)
{
    const std::string text = Lower(numeric);
    if (text == "::1" || text == "0:0:0:0:0:0:0:1")
        return true;
    const std::string mapped = "::ffff:";
    if (text.compare(0, mapped.size(), mapped) == 0)
        return IsLoopbackV4(text.substr(mapped.size()));
    return IsLoopbackV4(text);
}

bool IsLoopbackHost(const std::string& host)
{
    std::string name = Lower(host);
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    const std::string suffix = ".localhost";
    // The size test keeps a bare ".localhost", with no name before the dot, from matching.
    return name == "localhost" ||
           (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) ||
           IsLoopbackAddress(name);
}
