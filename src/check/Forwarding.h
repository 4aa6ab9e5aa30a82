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

// The most room a text starts with, whatever its LIST size says.
constexpr std::size_t FORWARD_FIRST_ROOM = std::size_t{4} * 1024 * 1024;

// The room a message's text starts with: its LIST size and the session buffer's margin
// (end line, terminating NUL), but no more than FORWARD_FIRST_ROOM. LIST counts the
// message's own bytes, but the text arrives in its transmission form, every line that
// begins with a dot one byte longer, and a server's size may simply be wrong, or a lie:
// the room grows while the text arrives, so memory follows the text, never the word.
constexpr std::size_t ForwardTextRoom(std::size_t size)
{
    return std::min(std::min(size, FORWARD_MAX_TEXT) + SESSION_BUFFER_SIZE, FORWARD_FIRST_ROOM);
}

// The largest room a text gets: the largest message and the margin.
constexpr std::size_t FORWARD_MAX_ROOM = FORWARD_MAX_TEXT + SESSION_BUFFER_SIZE;

// The next room for a text that has filled room: twice as much, up to the largest.
constexpr std::size_t ForwardGrownRoom(std::size_t room)
{
    return room >= FORWARD_MAX_ROOM ? room : std::min(2 * room, FORWARD_MAX_ROOM);
}
