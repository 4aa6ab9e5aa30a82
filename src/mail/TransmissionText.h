#pragma once
// A message's text as it goes out after DATA (RFC 5321, 2.3.8 and 4.5.2). The text comes
// from a POP3 server in its own transmission form: CR LF lines, a dot doubled at the
// start of each line that begins with one. A hostile text may hold more than that: a
// lone LF or lone CR, which some servers take for a line end, so that a line of one dot
// after it ends the data and the next line is read as a command; or a last line of one
// dot without its line end, which the end of data would complete. So, before it goes out:
//   - each lone CR and each lone LF becomes CR LF;
//   - a line that begins at such a new line end and starts with a dot gets another dot
//     (the POP3 server saw no line there, so it doubled nothing);
//   - a line that holds one dot alone, which no stuffed text has, gets another dot;
//   - a text that is not empty ends with CR LF.
// Everything else goes out byte for byte: a text of CR LF lines is left as it is.
#include <cstddef>
#include <functional>

// Hands the transmission form of data to emit in consecutive pieces, in order: runs of
// data's own bytes (pointing into data, never copied) and the few bytes added between
// them. Stops at the first emit that returns false and returns false; true once all
// went out.
using TransmissionEmit = std::function<bool(const char* bytes, std::size_t length)>;
bool EmitTransmissionText(const char* data, std::size_t length, const TransmissionEmit& emit);
