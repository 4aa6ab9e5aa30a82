/*
 * Turns a profile's bytes into a list of classified lines and back. ParseLine gives each line a
 * kind while its raw text is kept, so ToBytes can write untouched lines unchanged; Find, Set, Has
 * and RemoveSection work on that list by kind and section. Values pass through Find and Set in
 * stored form: the caller escapes before Set and unescapes after Find, since a raw line feed given
 * to Set would split the line once it is written.
 */
#include "platform/posix/ProfileText.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

}  // namespace

// A raw line feed would end the entry's line, and Find drops a carriage return at the end, so both
// are escaped. Backslashes are doubled to tell a typed \n from an escaped line feed.
std::string EscapeProfileValue(const std::string& text)
{
    std::string value;
    value.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\r': value += "\\r"; break;
        default: value += c; break;
        }
    }
    return value;
}

std::string UnescapeProfileValue(const std::string& value)
{
    std::string text;
    text.reserve(value.size());
    // Goes left to right and takes an escape as a pair, so the stored characters \\n give a
    // backslash and an n, not a line feed.
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The zero after the last character matches no escape, so a lone backslash at the end is
        // kept.
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (value[i] == '\\' && (next == '\\' || next == 'n' || next == 'r')) {
            text += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            ++i;
        } else {
            text += value[i];
        }
    }
    return text;
}

std::optional<std::uint32_t> ParseProfileUnsigned(const std::string& value)
{
    const std::string digits = Trimmed(value);
    if (digits.empty())
        return std::nullopt;
    std::uint64_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + static_cast<unsigned>(c - '0');
        // Checking after each digit keeps number within 32 bits before the next multiplication, so
        // the 64-bit sum cannot overflow however long the text: 4294967295 passes, 4294967296 does
        // not.
        if (number > UINT32_MAX)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

ProfileText::ProfileText(const std::string& bytes)
{
    std::string section;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();  // a last line without its line feed still counts
        Line line = ParseLine(bytes.substr(start, end - start), section);
        if (line.kind == Kind::Section)
            section = line.section;
        m_damaged = m_damaged || line.kind == Kind::Damaged;
        m_lines.push_back(std::move(line));
        start = end + 1;
    }
}

ProfileText::Line ProfileText::ParseLine(std::string text, const std::string& section)
{
    Line line;
    line.section = section;
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') {
        line.kind = Kind::Other;
    } else if (trimmed.front() == '[' && trimmed.back() == ']') {
        line.kind = Kind::Section;
        line.section = Trimmed(trimmed.substr(1, trimmed.size() - 2));
    } else {
        // Searched in the untrimmed text, because valueStart must be an offset into the stored
        // line: " a = b" has its '=' at 3, so the key is "a" and the value is " b", from 4 on.
        const std::size_t equals = text.find('=');
        const std::string key = equals == std::string::npos ? std::string() : Trimmed(text.substr(0, equals));
        if (key.empty()) {
            line.kind = Kind::Damaged;
        } else {
            line.kind = Kind::Entry;
            line.key = key;
            line.valueStart = equals + 1;
        }
    }
    line.text = std::move(text);
    return line;
}

// Goes through ParseLine so that valueStart matches the new text. The key must be one that reads
// back the same, so without '=' and not starting with ';' or '#'.
ProfileText::Line ProfileText::EntryLine(const std::string& section, const std::string& key, const std::string& value)
{
    return ParseLine(key + "=" + value, section);
}

std::optional<std::string> ProfileText::Find(const std::string& section, const std::string& key) const
{
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Entry && line.section == section && line.key == key) {
            std::string value = line.text.substr(line.valueStart);
            if (!value.empty() && value.back() == '\r')
                value.pop_back();  // a file saved with CR LF line ends
            return value;
        }
    }
    return std::nullopt;
}

void ProfileText::Set(const std::string& section, const std::string& key, const std::string& value)
{
    for (Line& line : m_lines) {
        if (line.kind == Kind::Entry && line.section == section && line.key == key) {
            line = EntryLine(section, key, value);
            return;
        }
    }
    // A new key goes after the last entry of the section's first block, or right after
    // its header when the block has no entries yet.
    std::size_t at = m_lines.size();
    bool inBlock = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Section) {
            // The next header ends the block, even one that repeats the name, so later blocks are
            // not reached.
            if (inBlock)
                break;
            if (line.section == section) {
                inBlock = true;
                at = i + 1;
            }
        } else if (inBlock && line.kind == Kind::Entry) {
            // Moves only past entries, so blank lines and comments that close the block stay below
            // the new key: with header 0, entry 1, blank 2 and header 3, it goes in at 2.
            at = i + 1;
        }
    }
    if (!inBlock) {
        Line header;
        header.text = "[" + section + "]";
        header.kind = Kind::Section;
        header.section = section;
        m_lines.push_back(std::move(header));
        at = m_lines.size();
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), EntryLine(section, key, value));
}

bool ProfileText::Has(const std::string& section) const
{
    for (const Line& line : m_lines)
        if (line.kind == Kind::Section && line.section == section)
            return true;
    return false;
}

void ProfileText::RemoveSection(const std::string& section)
{
    // Lines before the first header belong to no section, even one named "".
    bool inside = false;
    std::vector<Line> kept;
    for (Line& line : m_lines) {
        if (line.kind == Kind::Section)
            inside = line.section == section;
        if (!inside)
            kept.push_back(std::move(line));
    }
    m_lines = std::move(kept);
}

std::string ProfileText::ToBytes() const
{
    std::string bytes;
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Damaged)
            continue;
        bytes += line.text;
        bytes += '\n';
    }
    return bytes;
}

}  // namespace platform
