#pragma once
// The JSON a token endpoint answers with (RFC 8259): an object whose members a sign-in
// reads by name. The provider's bytes are untrusted: the text is read whole and strictly,
// nesting is bounded, and anything that is not JSON is refused with why.
#include <cstddef>
#include <map>
#include <string>

struct JsonValue {
    enum class Kind { String, Number, True, False, Null, Object, Array };
    Kind kind = Kind::Null;
    std::string text;  // a string's UTF-8, a number as written; empty for the others
};

// The deepest nesting that is read.
constexpr std::size_t JSON_MAX_DEPTH = 32;

// The members of the object that text is, by name (the last of a name counts); nested
// objects and arrays are read but only their kind kept. False with why otherwise.
bool ReadJsonObject(const std::string& text, std::map<std::string, JsonValue>& members, std::string& why);
