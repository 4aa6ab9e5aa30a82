#pragma once
// The fixed values of the forwarding pass and the room it gives a message's text.
#include <algorithm>
#include <cstddef>

#include "mail/Session.h"

// The envelope sender of every forwarded message, in both branches.
constexpr char FORWARD_SENDER[] = "quillbox@localhost";

// The name the pass gives in HELO.
constexpr char FORWARD_HELO_NAME[] = "Quillbox";

// The largest message the pass handles. A server's LIST size is outside input: a size
// above this (or below 0) is refused before anything is allocated.
constexpr std::size_t FORWARD_MAX_TEXT = std::size_t{256} * 1024 * 1024;

// The room for the retrieved text of a message whose LIST size is size (0 to
// FORWARD_MAX_TEXT). LIST counts the message's own bytes, but the text arrives in its
// transmission form: every line that begins with a dot carries one more, and a server
// that counts bare line feeds adds a CR to every line. Neither can more than double
// the text, so the room is twice the size plus the session buffer's margin (end line,
// terminating NUL), never more than the largest message and that margin. The buffer
// is allocated zero-filled, and pages the text never reaches are never touched, so
// the room costs memory only where the text actually lands. Only a server whose size
// is less than half the truth overruns it: that retrieval fails, and since the rest of
// that text is still unread, the pass retrieves nothing more.
constexpr std::size_t ForwardTextRoom(std::size_t size)
{
    return std::min(2 * std::min(size, FORWARD_MAX_TEXT), FORWARD_MAX_TEXT) + SESSION_BUFFER_SIZE;
}
