#pragma once
// SHA-256 (FIPS 180-4) and HMAC-SHA-256 (RFC 2104): the challenge of an OAuth 2.0 sign-in
// (PKCE's S256) is the hash of its verifier.
#include <string>

// The 32 bytes of the hash of bytes.
std::string Sha256(const std::string& bytes);
// The 32 bytes of the HMAC of message under key.
std::string HmacSha256(const std::string& key, const std::string& message);
