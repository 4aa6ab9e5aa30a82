#pragma once
// How one IMAP response is read off the wire, line by line. A response is one line,
// unless that line ends in the announcement of a literal, "{n}" (or "{n+}"): then n
// bytes of any value follow its CR LF, and after them the response goes on with another
// line, which may announce a literal of its own. A status response ("a1 OK ...",
// "* BYE ...") and a continuation request ("+ ...") hold only text, so their first line
// is the whole response, whatever it ends in.
//
// A reader that reads lines (without their CR LF) and runs of bytes from a connection
// puts a response together thus:
//
//   ResponseAssembler assembler(largestLiteral, largestResponse);
//   Next next = assembler.AddLine(first line);
//   while (next == Next::Literal || next == Next::Line)
//       next = next == Next::Literal ? assembler.AddLiteral(up to LiteralLeft() bytes)
//                                    : assembler.AddLine(the next line);
//   Complete: ParseResponse(assembler.Text(), ...); TooLarge: Error() says which bound
//
// The reader bounds each line itself, and a line it had to cut is no line to add (its
// cut end might look like an announcement): the response is then refused. The assembler
// refuses a literal larger than the caller's bound before any of its bytes are read, and
// a response that would outgrow its bound as a whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace imap {

// Whether line, a line of a response as read without its line end, ends in the
// announcement of a literal. first tells whether it is the response's first line (after
// a literal, a line is always inside data that may hold another). size gets the
// literal's announced length, UINT64_MAX for that number or any larger one.
bool EndsInLiteral(std::string_view line, bool first, std::uint64_t& size);

class ResponseAssembler {
public:
    enum class Next {
        Line,      // a line follows
        Literal,   // LiteralLeft() bytes of a literal follow
        Complete,  // the response is whole: Text()
        TooLarge,  // a literal or the response is beyond its bound: Error(); take nothing more
    };

    // largestLiteral: the most bytes one literal may have; largestResponse: the most bytes
    // of the whole response, its lines, their line ends and its literals.
    ResponseAssembler(std::size_t largestLiteral, std::size_t largestResponse);

    // Starts the next response, keeping the memory of the last.
    void Clear();

    Next AddLine(std::string_view line);
    // Takes bytes of the literal (any beyond LiteralLeft() are not taken).
    Next AddLiteral(std::string_view bytes);
    std::size_t LiteralLeft() const { return m_literalLeft; }

    // The response as ParseResponse reads it: its lines joined by CR LF, each literal
    // after the CR LF of the line that announced it; no line end after the last line.
    std::string_view Text() const { return m_text; }
    // Why TooLarge: which bound, in plain words.
    const std::string& Error() const { return m_error; }

private:
    Next Refuse(std::string why);

    std::size_t m_largestLiteral;
    std::size_t m_largestResponse;
    std::string m_text;
    std::string m_error;
    std::size_t m_literalLeft = 0;
    bool m_first = true;
    bool m_done = false;
};

}  // namespace imap
