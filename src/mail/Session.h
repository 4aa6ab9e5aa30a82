#pragma once
// What both mail sessions share: the size of their command and reply buffer and the
// bound on every wait for the server.
#include <cstddef>
#include <string>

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

// The least rate at which a message's text must move once the time-out has passed: a
// whole RETR, and the whole text of a mail sent, may take SESSION_TIMEOUT_MS and one
// second more for each SESSION_LEAST_RATE bytes, so a server that sends or takes a byte
// now and then (each wait shorter than the time-out) cannot hold a check for ever.
constexpr int SESSION_LEAST_RATE = 1024;  // bytes a second

// The failure text of a transfer that fell behind that rate: what ("Message 3 is not
// received", "The message is not sent"), how much moved in how long, and the limit.
std::string SlowTransferText(const std::string& what, std::size_t bytes, long long elapsedMs, int timeoutMs,
                             int bytesPerSecond);
