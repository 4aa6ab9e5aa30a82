#pragma once
// Access tokens as the oauth test set's Dovecot takes them: JWTs signed with its HS256 key.
#include <cstddef>
#include <string>

// A token for user that expires at expires (seconds since 1970), signed with the key whose
// Base64 is keyBase64; padding adds a claim of that many bytes (a long token).
std::string MakeJwt(const std::string& keyBase64, const std::string& user, long long expires,
                    std::size_t padding = 0);

// One that is good for an hour from now, and one that expired an hour ago.
std::string FreshJwt(const std::string& keyBase64, const std::string& user, std::size_t padding = 0);
std::string StaleJwt(const std::string& keyBase64, const std::string& user);
