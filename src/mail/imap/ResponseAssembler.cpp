#include "mail/imap/ResponseAssembler.h"

#include <utility>

#include "mail/imap/Response.h"

namespace imap {

namespace {

constexpr char kCrLf[] = "\r\n";

// Whether line begins a response that holds only text: a continuation request, or a
// status response, tagged or not ("a1 OK", "* BYE", ...).
bool HoldsOnlyText(std::string_view line)
{
    if (!line.empty() && line[0] == '+')
        return true;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return false;
    const bool untagged = line.substr(0, space) == "*";
    std::string_view word = line.substr(space + 1);
    word = word.substr(0, word.find(' '));
    if (SameWord(word, "OK") || SameWord(word, "NO") || SameWord(word, "BAD"))
        return true;
    return untagged && (SameWord(word, "BYE") || SameWord(word, "PREAUTH"));
}

}  // namespace

bool EndsInLiteral(std::string_view line, bool first, std::uint64_t& size)
{
    if (line.empty() || line.back() != '}')
        return false;
    const std::size_t open = line.rfind('{');
    if (open == std::string_view::npos)
        return false;
    std::string_view digits = line.substr(open + 1, line.size() - open - 2);
    if (!digits.empty() && digits.back() == '+')
        digits.remove_suffix(1);
    if (digits.empty())
        return false;
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    if (first && HoldsOnlyText(line))
        return false;
    size = 0;
    for (char c : digits) {
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (size > (UINT64_MAX - digit) / 10) {
            size = UINT64_MAX;
            break;
        }
        size = size * 10 + digit;
    }
    return true;
}

ResponseAssembler::ResponseAssembler(std::size_t largestLiteral, std::size_t largestResponse)
    : m_largestLiteral(largestLiteral), m_largestResponse(largestResponse)
{
}

void ResponseAssembler::Clear()
{
    m_text.clear();
    m_error.clear();
    m_literalLeft = 0;
    m_first = true;
    m_done = false;
}

ResponseAssembler::Next ResponseAssembler::Refuse(std::string why)
{
    m_error = std::move(why);
    m_done = true;
    m_literalLeft = 0;
    return Next::TooLarge;
}

ResponseAssembler::Next ResponseAssembler::AddLine(std::string_view line)
{
    if (m_done || m_literalLeft > 0)
        return m_done ? (m_error.empty() ? Next::Complete : Next::TooLarge) : Next::Literal;
    if (line.size() > m_largestResponse - m_text.size())
        return Refuse("a response longer than " + std::to_string(m_largestResponse) + " bytes");
    m_text.append(line);
    std::uint64_t size = 0;
    const bool literal = EndsInLiteral(line, m_first, size);
    m_first = false;
    if (!literal) {
        m_done = true;
        return Next::Complete;
    }
    if (size > m_largestLiteral)
        return Refuse("a literal of " + std::to_string(size) + (size == UINT64_MAX ? " or more" : "") +
                      " bytes, more than " + std::to_string(m_largestLiteral));
    if (2 + size > m_largestResponse - m_text.size())
        return Refuse("a response longer than " + std::to_string(m_largestResponse) + " bytes");
    m_text.reserve(m_text.size() + 2 + static_cast<std::size_t>(size));
    m_text.append(kCrLf);
    m_literalLeft = static_cast<std::size_t>(size);
    return m_literalLeft > 0 ? Next::Literal : Next::Line;
}

ResponseAssembler::Next ResponseAssembler::AddLiteral(std::string_view bytes)
{
    if (m_done)
        return m_error.empty() ? Next::Complete : Next::TooLarge;
    const std::size_t taken = bytes.size() < m_literalLeft ? bytes.size() : m_literalLeft;
    m_text.append(bytes.substr(0, taken));
    m_literalLeft -= taken;
    return m_literalLeft > 0 ? Next::Literal : Next::Line;
}

}  // namespace imap
