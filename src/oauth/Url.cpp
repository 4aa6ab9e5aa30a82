/*
 * Takes web addresses apart, and writes and reads the encoded text that goes into them. ParseUrl
 * works through scheme, host, port and target in that order and stops with a reason at the first
 * part it refuses; HostAndPort joins the host and port of such a Url again. FormEncode builds on
 * PercentEncode, and ParseQuery on Decode, which undoes that encoding.
 */
#include "oauth/Url.h"

#include <cctype>

namespace {

bool IsUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Turns "a%2Bb+c" into "a+b c". On false, decoded holds what was read before the bad escape.
bool Decode(const std::string& text, std::string& decoded)
{
    decoded.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%') {
            // An escape cut short by the end of the text, such as "%4", counts as a bad digit and
            // is not read past the end.
            const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return true;
}

}  // namespace

// On false, url may already hold some parts, so callers have to go by the result. why is left
// alone on success.
bool ParseUrl(const std::string& text, Url& url, std::string& why)
{
    url = Url{};
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '\\') {
            why = "the address holds a blank, a control character or a backslash";
            return false;
        }
    const std::size_t colon = text.find("://");
    if (colon == std::string::npos) {
        why = "the address does not begin with https://";
        return false;
    }
    for (const char c : text.substr(0, colon))
        url.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (url.scheme != "https" && url.scheme != "http") {
        why = "the address is neither https:// nor http://";
        return false;
    }
    const std::size_t start = colon + 3;
    const std::size_t end = text.find_first_of("/?#", start);
    const std::string authority = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Just the part before the path is searched, so an @ in the path or query is allowed.
    if (authority.find('@') != std::string::npos) {
        why = "the address holds a user name";
        return false;
    }
    std::string port;
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos || (close + 1 < authority.size() && authority[close + 1] != ':')) {
            why = "the address's IPv6 host is not closed by ]";
            return false;
        }
        // For "[::1]:8080" the bracket closes at index 4: the host is the 3 characters from index
        // 1, the port the text from index 6.
        url.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size())
            port = authority.substr(close + 2);
        if (url.host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) {
            why = "the address's IPv6 host is no address";
            return false;
        }
    } else {
        const std::size_t portColon = authority.rfind(':');
        url.host = authority.substr(0, portColon);
        if (portColon != std::string::npos)
            port = authority.substr(portColon + 1);
    }
    if (url.host.empty()) {
        why = "the address names no host";
        return false;
    }
    url.port = url.scheme == "https" ? 443 : 80;
    if (!port.empty()) {
        unsigned long value = 0;
        for (const char c : port) {
            // The limit is tested after each digit, so value cannot overflow however long the text
            // is: "65536" reaches 6553, then 65536, and is refused.
            if (c < '0' || c > '9' || (value = value * 10 + static_cast<unsigned long>(c - '0')) > 65535) {
                why = "the address's port is not a number from 1 to 65535";
                return false;
            }
        }
        if (value == 0) {
            why = "the address's port is not a number from 1 to 65535";
            return false;
        }
        url.port = static_cast<unsigned short>(value);
    }
    std::string target = end == std::string::npos ? std::string() : text.substr(end);
    target = target.substr(0, target.find('#'));
    url.target = target.empty() || target[0] != '/' ? "/" + target : target;
    return true;
}

// A colon in the host marks it as IPv6. Host "::1" with https gives "[::1]" on port 443 and
// "[::1]:8443" on port 8443.
std::string HostAndPort(const Url& url)
{
    const std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
    const unsigned short usual = url.scheme == "https" ? 443 : 80;
    return url.port == usual ? host : host + ":" + std::to_string(url.port);
}

// A blank becomes %20 and a plus sign %2B, so Decode does not mistake a real plus for a blank.
std::string PercentEncode(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        if (IsUnreserved(c)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[(static_cast<unsigned char>(c) >> 4) & 15];
            encoded += digits[static_cast<unsigned char>(c) & 15];
        }
    }
    return encoded;
}

std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string encoded;
    for (const auto& [name, value] : fields) {
        if (!encoded.empty())
            encoded += '&';
        encoded += PercentEncode(name) + "=" + PercentEncode(value);
    }
    return encoded;
}

bool ParseQuery(const std::string& query, std::map<std::string, std::string>& fields)
{
    fields.clear();
    std::size_t start = 0;
    // When the last field ends at the end of the query, start becomes size + 1 and the loop stops;
    // an empty query passes once and adds nothing.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string field = query.substr(start, end - start);
        if (!field.empty()) {
            const std::size_t equals = field.find('=');
            std::string name, value;
            // The field is split at its first = before decoding, so an encoded %3D or %26 stays
            // part of the name or value. A field without = gets an empty value.
            if (!Decode(field.substr(0, equals), name) ||
                !Decode(equals == std::string::npos ? std::string() : field.substr(equals + 1), value))
                return false;
            // emplace leaves an existing entry as it is, which is how the first of a repeated name
            // wins.
            fields.emplace(name, value);
        }
        start = end + 1;
    }
    return true;
}
