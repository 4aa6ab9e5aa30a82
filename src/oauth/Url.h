#pragma once
// The web addresses of a sign-in: the provider's endpoints (from the user's settings or a
// preset) and the loopback address its answer comes back to; and the encodings of what
// goes in them: percent-encoding, form bodies and query strings.
#include <map>
#include <string>
#include <utility>
#include <vector>

struct Url {
    std::string scheme;       // "https" or "http", lower-case
    std::string host;         // a name, an IPv4 address, or an IPv6 one without its brackets
    unsigned short port = 0;  // the scheme's when the address names none
    std::string target;       // the path and query, "/" at least; no fragment
};

// Reads an http or https address. No user or password in it, no blank, control character
// or backslash, a host and a port within 1..65535: anything else is refused with why.
bool ParseUrl(const std::string& text, Url& url, std::string& why);

// The host as the Host header and the URL write it: "[::1]" for IPv6, ":port" when not
// the scheme's.
std::string HostAndPort(const Url& url);

// Every byte but the unreserved ones (letters, digits, "-._~") as %XX.
std::string PercentEncode(const std::string& text);
// name=value pairs, percent-encoded, joined by '&' (a form body, a query).
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);
// A query's or form's fields by name ('+' a blank, %XX its byte); the first of a name
// counts. False for a %-escape that is not two hex digits.
bool ParseQuery(const std::string& query, std::map<std::string, std::string>& fields);
