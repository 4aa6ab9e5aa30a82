#pragma once
// Base64 (RFC 4648, standard alphabet, with padding): how protected bytes are written as
// text in the profile. And its URL-safe form without padding (RFC 4648 section 5), as
// OAuth 2.0's PKCE and JWTs write bytes.
#include <optional>
#include <string>

std::string Base64Encode(const std::string& bytes);
// '-' and '_' for '+' and '/', no '=' at the end.
std::string Base64UrlEncode(const std::string& bytes);
// The bytes, or std::nullopt for anything that is not canonical Base64 (a character
// outside the alphabet, a wrong length or padding, blanks or line breaks).
std::optional<std::string> Base64Decode(const std::string& text);
