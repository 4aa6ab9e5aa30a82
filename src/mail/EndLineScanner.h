#pragma once
// Finds the end line of a multi-line POP3 reply, CR LF "." CR LF, in a text that
// arrives in pieces. It carries the last bytes of one piece into the next, so an end
// line split over two receives is still found, and it only matches the pattern at a
// line start: a stuffed line ("..text") never ends the text.
#include <cstddef>

class EndLineScanner {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // The end line's own bytes, ". CR LF", that the text loses when it is found.
    static constexpr std::size_t kEndLineLength = 3;

    // Scans the next piece of text. Returns the number of bytes of the piece up to and
    // including the end line's final LF, or npos when the end line is not complete yet.
    // After the end line is found, the scanner stays done and scans nothing more.
    std::size_t Feed(const char* piece, std::size_t length);

    bool Done() const { return m_state == State::Done; }

private:
    // How much of CR LF "." CR LF the text seen so far ends with. The text starts at a
    // line start: the status line's CR LF comes before it.
    enum class State { Text, Cr, LineStart, Dot, DotCr, Done };
    State m_state = State::LineStart;
};
