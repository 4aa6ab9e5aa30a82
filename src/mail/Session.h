#pragma once
// What both mail sessions share: the size of their command and reply buffer and the
// bound on every wait for the server.

// Each session's command and reply buffer, the largest single receive of a reply line,
// and the margin the forwarding pass adds to a message's size.
constexpr int SESSION_BUFFER_SIZE = 4096;

// The longest command line: the command, CR LF and a terminating NUL fill the buffer.
constexpr int SESSION_MAX_COMMAND = SESSION_BUFFER_SIZE - 3;

// How long a session waits for the connection and for each receive or send before it
// gives up. A time-out leaves the usual failure text with the platform's time-out
// error number (10060 on Windows, 110 on Linux).
constexpr int SESSION_TIMEOUT_MS = 60 * 1000;

// What a session's operations fail with when it was given no connection to talk through.
constexpr char NO_CONNECTION_TEXT[] = "The session has no connection to talk through";
