#pragma once
// Who wrote a message and about what, read from its header for a notification.
#include <cstddef>
#include <string>

#include "platform/TextConverter.h"

// The longest sender or subject, in characters (Unicode code points), "…" included.
constexpr std::size_t HEADER_SUMMARY_MAX_CHARS = 200;

struct HeaderSummary {
    std::string sender;   // UTF-8; empty when the header names no one
    std::string subject;  // UTF-8; empty when the header has none
};

// Reads the sender and the subject from a message's header: the lines that TOP n 0 gives
// (dot-stuffing undone) or a retrieved text, of which it reads up to the first empty line.
// Lines end in CR LF or LF; folded lines are unfolded; the first From: and Subject: count,
// their names in any case.
//
// The sender is the display name of the first address in From:, else the comment that
// follows a bare address, else the address itself. RFC 2047 encoded words (B and Q) are
// decoded in any charset the converter knows, adjacent ones joined across the blanks and
// folds between them (so a character split over two words survives); a word that does not
// decode (bad Base64 or Q, an unknown charset) stays as it stands. Other text is taken as
// UTF-8 when it is valid UTF-8 as a whole, else as Windows-1251.
//
// Both texts are valid UTF-8 fit for one line: control characters dropped (tabs and line
// breaks become blanks), as are the format characters (Unicode's Cf: zero-width ones, the
// bidirectional marks and overrides, the byte order mark, tags); blanks collapsed and trimmed;
// beyond HEADER_SUMMARY_MAX_CHARS cut at a character and ended with "…". A header that
// cannot be read (none, binary junk, no such field) leaves them empty. The server's bytes
// are untrusted: any input is read in time linear in its size. Safe on any thread.
HeaderSummary ReadHeaderSummary(const std::string& header, const platform::TextConverter& converter);
