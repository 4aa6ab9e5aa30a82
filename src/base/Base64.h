#pragma once
// Base64 (RFC 4648, standard alphabet, with padding): how protected bytes are written as
// text in the profile.
#include <optional>
#include <string>

std::string Base64Encode(const std::string& bytes);
// The bytes, or std::nullopt for anything that is not canonical Base64 (a character
// outside the alphabet, a wrong length or padding, blanks or line breaks).
std::optional<std::string> Base64Decode(const std::string& text);
