/*
 * Steps a small state machine over the bytes and keeps only m_state between calls, so no text is
 * buffered. Inside a line it jumps from CR to CR instead of testing each byte.
 */
#include "mail/EndLineScanner.h"

#include "base/ByteSearch.h"

std::size_t EndLineScanner::Feed(const char* piece, std::size_t length)
{
    for (std::size_t i = 0; i < length && m_state != State::Done; ++i) {
        if (m_state == State::Text) {
            // Inside a line only a CR can begin the end line: skip to the next one.
            const char* cr = FindByte(piece + i, piece + length, '\r');
            if (cr == piece + length)
                return npos;
            i = static_cast<std::size_t>(cr - piece);
        }
        const char byte = piece[i];
        switch (m_state) {
        case State::Cr:
            // A repeated CR stays in Cr, since the newer one may still pair with an LF.
            m_state = byte == '\n' ? State::LineStart : byte == '\r' ? State::Cr : State::Text;
            break;
        case State::LineStart:
            m_state = byte == '.' ? State::Dot : byte == '\r' ? State::Cr : State::Text;
            break;
        case State::Dot:
            m_state = byte == '\r' ? State::DotCr : State::Text;
            break;
        case State::DotCr:
            m_state = byte == '\n' ? State::Done : byte == '\r' ? State::Cr : State::Text;
            break;
        case State::Text:
        case State::Done:
            m_state = byte == '\r' ? State::Cr : State::Text;
            break;
        }
        // For "a CR LF . CR LF X" the final LF is at index 5, so 6 is returned and X is left to
        // the caller.
        if (m_state == State::Done)
            return i + 1;
    }
    return npos;
}
