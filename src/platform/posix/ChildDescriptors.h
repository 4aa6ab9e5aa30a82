#pragma once
// What a forked child does with this process's descriptors before it execs a program:
// only calls that are safe between fork and exec in a threaded process.

namespace platform {

// Closes every descriptor from 3 on but keep and keepToo (-1 for none; they are
// close-on-exec themselves), so that nothing this process opened without close-on-exec
// (a library's files and sockets) reaches the new program. On a kernel without
// close_range (before 5.9) one by one up to the limit.
void CloseDescriptorsBut(int keep, int keepToo);

}  // namespace platform
