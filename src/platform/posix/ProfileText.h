#pragma once
// The text of a profile file: "[section]" lines, each followed by its "key=value" lines.
//
//   - A key is the text before the first '=', without the blanks around it; the value is
//     everything after that '=', byte for byte, with three escapes: "\\" for a backslash,
//     "\n" for a line feed and "\r" for a carriage return. A backslash before any other
//     character stands for itself, so a hand-written "c:\quillbox.log" reads as written.
//   - Integers are written in decimal; a value that is not a decimal number of at most
//     32 bits reads as missing.
//   - Blank lines and comments (';' or '#' first) are kept as they are. Keys and
//     section names are compared exactly. The first of several equal keys counts.
//   - A line that is none of these is damage: it is read past, and the file is damaged.
//
// Every line that is not changed is written back byte for byte; nothing is removed,
// except damaged lines (the caller keeps a copy of a damaged file first).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

std::string EscapeProfileValue(const std::string& text);
std::string UnescapeProfileValue(const std::string& value);
std::optional<std::uint32_t> ParseProfileUnsigned(const std::string& value);

class ProfileText {
public:
    ProfileText() = default;
    explicit ProfileText(const std::string& bytes);

    // The stored (escaped) value of a key, or std::nullopt when the key is missing.
    std::optional<std::string> Find(const std::string& section, const std::string& key) const;
    // Replaces the first such key's value, or adds the key at the end of the section's
    // first block, or adds the section with the key at the end of the text.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Whether the text has a header of section.
    bool Has(const std::string& section) const;
    // Removes every block of section: its header and each line up to the next header.
    void RemoveSection(const std::string& section);

    bool IsDamaged() const { return m_damaged; }
    // The text as it is to be stored: every kept line, each ending with a line feed.
    std::string ToBytes() const;

private:
    enum class Kind { Other, Section, Entry, Damaged };
    struct Line {
        std::string text;
        Kind kind = Kind::Other;
        std::string section;  // the section the line belongs to; for Section lines its own name
        std::string key;      // Entry lines only
        std::size_t valueStart = 0;  // Entry lines only: where the value begins in text
    };
    static Line ParseLine(std::string text, const std::string& section);
    static Line EntryLine(const std::string& section, const std::string& key, const std::string& value);

    std::vector<Line> m_lines;
    bool m_damaged = false;
};

}  // namespace platform
