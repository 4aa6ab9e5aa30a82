#pragma once
// What counts as this machine's loopback: the one place where a password may go over a
// connection that is not encrypted without a word of warning.
#include <string>

// True for a numeric address of this machine's loopback: 127.0.0.0/8, ::1, and
// 127.x.y.z mapped into IPv6 (::ffff:127.x.y.z).
bool IsLoopbackAddress(const std::string& numeric);

// True for a host setting that names the loopback: a loopback address, or "localhost"
// and the names below it (RFC 6761), in any case, with or without a final dot.
bool IsLoopbackHost(const std::string& host);
