#include "oauth/Json.h"

#include "base/Utf8.h"

namespace {

class Reader {
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    bool Object(std::map<std::string, JsonValue>* members, std::size_t depth)
    {
        if (depth > JSON_MAX_DEPTH)
            return Fail("it is nested too deep");
        ++m_at;  // '{'
        Blanks();
        if (Take('}'))
            return true;
        for (;;) {
            Blanks();
            std::string name;
            if (Peek() != '"' || !String(name))
                return Fail("a member's name is no string");
            Blanks();
            if (!Take(':'))
                return Fail("a member's name is not followed by ':'");
            JsonValue value;
            if (!Value(value, depth))
                return false;
            if (members)
                (*members)[name] = value;
            Blanks();
            if (Take('}'))
                return true;
            if (!Take(','))
                return Fail("members are not separated by ','");
        }
    }

    bool Value(JsonValue& value, std::size_t depth)
    {
        Blanks();
        const char c = Peek();
        if (c == '{') {
            value.kind = JsonValue::Kind::Object;
            return Object(nullptr, depth + 1);
        }
        if (c == '[') {
            value.kind = JsonValue::Kind::Array;
            return Array(depth + 1);
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            return String(value.text);
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = JsonValue::Kind::Number;
            return Number(value.text);
        }
        for (const auto& [word, kind] : {std::pair<const char*, JsonValue::Kind>{"true", JsonValue::Kind::True},
                                         {"false", JsonValue::Kind::False},
                                         {"null", JsonValue::Kind::Null}}) {
            if (m_text.compare(m_at, std::char_traits<char>::length(word), word) == 0) {
                m_at += std::char_traits<char>::length(word);
                value.kind = kind;
                return true;
            }
        }
        return Fail("a value is none of JSON's");
    }

    void Blanks()
    {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }
    bool AtEnd() const { return m_at == m_text.size(); }
    char Peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
    bool Take(char c)
    {
        if (Peek() != c || AtEnd())
            return false;
        ++m_at;
        return true;
    }
    bool Fail(const char* why)
    {
        if (m_why.empty())
            m_why = why;
        return false;
    }
    const std::string& Why() const { return m_why; }

private:
    bool Array(std::size_t depth)
    {
        if (depth > JSON_MAX_DEPTH)
            return Fail("it is nested too deep");
        ++m_at;  // '['
        Blanks();
        if (Take(']'))
            return true;
        for (;;) {
            JsonValue ignored;
            if (!Value(ignored, depth))
                return false;
            Blanks();
            if (Take(']'))
                return true;
            if (!Take(','))
                return Fail("array items are not separated by ','");
        }
    }

    bool Hex4(unsigned& unit)
    {
        unit = 0;
        for (int i = 0; i < 4; ++i, ++m_at) {
            const char c = Peek();
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0 || AtEnd())
                return Fail("a \\u escape is not four hex digits");
            unit = unit * 16 + static_cast<unsigned>(digit);
        }
        return true;
    }

    bool String(std::string& text)
    {
        ++m_at;  // '"'
        std::u16string units;
        auto flush = [&] {
            text += Utf16ToUtf8(units);
            units.clear();
        };
        for (;;) {
            if (AtEnd())
                return Fail("a string is not closed");
            const char c = m_text[m_at++];
            if (c == '"')
                break;
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("a string holds a control character");
            if (c != '\\') {
                flush();
                text += c;
                continue;
            }
            if (AtEnd())
                return Fail("a string is not closed");
            const char escaped = m_text[m_at++];
            const char* simple = "\"\\/bfnrt";
            const char* meant = "\"\\/\b\f\n\r\t";
            if (const char* at = std::char_traits<char>::find(simple, 8, escaped)) {
                flush();
                text += meant[at - simple];
            } else if (escaped == 'u') {
                unsigned unit = 0;
                if (!Hex4(unit))
                    return false;
                units += static_cast<char16_t>(unit);
            } else {
                return Fail("a string holds an unknown escape");
            }
        }
        flush();
        return true;
    }

    bool Number(std::string& text)
    {
        const std::size_t start = m_at;
        Take('-');
        if (Take('0')) {
        } else if (Peek() >= '1' && Peek() <= '9') {
            while (Peek() >= '0' && Peek() <= '9' && !AtEnd())
                ++m_at;
        } else {
            return Fail("a number has no digits");
        }
        if (Take('.')) {
            if (!(Peek() >= '0' && Peek() <= '9'))
                return Fail("a number has no digits after its point");
            while (Peek() >= '0' && Peek() <= '9' && !AtEnd())
                ++m_at;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++m_at;
            if (Peek() == '+' || Peek() == '-')
                ++m_at;
            if (!(Peek() >= '0' && Peek() <= '9'))
                return Fail("a number has no digits in its exponent");
            while (Peek() >= '0' && Peek() <= '9' && !AtEnd())
                ++m_at;
        }
        text = m_text.substr(start, m_at - start);
        return true;
    }

    const std::string& m_text;
    std::size_t m_at = 0;
    std::string m_why;
};

}  // namespace

bool ReadJsonObject(const std::string& text, std::map<std::string, JsonValue>& members, std::string& why)
{
    members.clear();
    Reader reader(text);
    reader.Blanks();
    if (reader.Peek() != '{' || reader.AtEnd()) {
        why = "it is no JSON object";
        return false;
    }
    if (!reader.Object(&members, 1)) {
        members.clear();
        why = reader.Why();
        return false;
    }
    reader.Blanks();
    if (!reader.AtEnd()) {
        members.clear();
        why = "something follows the object";
        return false;
    }
    return true;
}
