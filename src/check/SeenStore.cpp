/*
 * Turns the map of seen messages into text and back, and derives the names a store goes by;
 * reading and writing the file itself is left to the caller. MailboxName's result is hashed by
 * FileName, and the same string goes to ToText and to FromText, which compares it with the text's
 * second line. FromText checks the format line, the mailbox and the closing count before it
 * decodes a single message line.
 */
#include "check/SeenStore.h"

#include <cstdio>
#include <vector>

#include "base/Cp1251.h"
#include "base/Format.h"
#include "text/Texts.h"

namespace {

const char kFormatLine[] = "quillbox seen messages 1";

// FNV-1a, 64 bits: a stable name for a mailbox, not a secret.
std::uint64_t Hash(const std::string& text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Unsigned, or bytes from 0x80 up would be sign-extended where char is signed and give another
    // hash, hence another file name.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Escaping '%' as well leaves decoding one reading: "a b%" becomes "a%20b%25". The result holds no
// space or line feed, which the store's text uses as separators.
std::string Escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c > ' ' && c < 0x7F && c != '%') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Lower case is refused: Escaped writes capitals only.
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Unescaped(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '%') {
            if (c <= ' ' || c >= 0x7F)
                return false;
            out += static_cast<char>(c);
            continue;
        }
        // Both digits must be there: a closing "%4" has i + 2 equal to the size and is refused.
        if (i + 2 >= text.size())
            return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return !out.empty();
}

// A closing line feed adds no empty line: "a\nb\n" gives two lines and true, "a\nb" the same two
// and false. Empty text gives no lines and true.
std::vector<std::string> Lines(const std::string& text, bool& endsWithLineFeed)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            endsWithLineFeed = false;
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    endsWithLineFeed = true;
    return lines;
}

}  // namespace

std::string CSeenStore::MailboxName(const std::string& server, std::uint32_t port, const std::string& user,
                                    const std::string& folder)
{
    // As earlier versions named it, so that a store such a version kept is found again.
    // Without a folder, the name that the mailbox has always had; with one, a space (which
    // no escaped text holds) sets it apart from the user.
    const std::string name = Escaped(Cp1251OrUtf8(server)) + ":" + std::to_string(port) + ":" +
                             Escaped(Cp1251OrUtf8(user));
    return folder.empty() ? name : name + " " + Escaped(folder);
}

std::string CSeenStore::FileName(const std::string& mailbox)
{
    // Room for 25 characters (5 + 16 + 4) and the terminating null.
    char name[40];
    std::snprintf(name, sizeof name, "seen-%016llx.txt", static_cast<unsigned long long>(Hash(mailbox)));
    return name;
}

std::string CSeenStore::ToText(const std::string& mailbox) const
{
    // The mailbox goes in as it is, so it must already be escaped: a line feed in it would shift
    // every line after it.
    std::string text = std::string(kFormatLine) + "\nmailbox " + mailbox + "\n";
    for (const auto& [id, seen] : messages) {
        text += seen.due ? 'd' : 's';
        text += seen.pagerSent ? 'p' : '-';
        text += seen.forwardSent ? 'f' : '-';
        text += ' ';
        text += Escaped(id);
        text += '\n';
    }
    text += "end " + std::to_string(messages.size()) + "\n";
    return text;
}

bool CSeenStore::FromText(const std::string& text, const std::string& mailbox, std::string& problem)
{
    messages.clear();
    bool whole = false;
    const std::vector<std::string> lines = Lines(text, whole);
    const auto fail = [&](const std::string& why) {
        messages.clear();
        problem = why;
        return false;
    };
    // An empty store still has three lines. This also keeps the subtraction of 3 below from
    // wrapping around.
    if (lines.size() < 3 || lines[0] != kFormatLine)
        return fail(Text(TXT_SEEN_NOT_A_LIST));
    if (lines[1] != "mailbox " + mailbox)
        return fail(Text(TXT_SEEN_OTHER_MAILBOX));
    const std::string& last = lines.back();
    // Five lines mean two messages, so the last must be "end 2", with its line feed.
    if (!whole || last != "end " + std::to_string(lines.size() - 3))
        return fail(Text(TXT_SEEN_CUT_SHORT));
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::string id;
        const bool stateOk = line.size() > 4 && (line[0] == 'd' || line[0] == 's') &&
                             (line[1] == 'p' || line[1] == '-') && (line[2] == 'f' || line[2] == '-') && line[3] == ' ';
        if (!stateOk || !Unescaped(line.substr(4), id))
            return fail(StrFormat(Text(TXT_SEEN_LINE_DAMAGED).c_str(), std::to_string(i + 1).c_str()));
        SeenMessage seen;
        seen.due = line[0] == 'd';
        seen.pagerSent = line[1] == 'p';
        seen.forwardSent = line[2] == 'f';
        // Compared after decoding, so "A" and "%41" count as the same id.
        if (!messages.emplace(id, seen).second)
            return fail(StrFormat(Text(TXT_SEEN_LINE_REPEATS).c_str(), std::to_string(i + 1).c_str()));
    }
    return true;
}
