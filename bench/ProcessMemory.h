#pragma once
// The benchmark process's own memory in kB: its resident set (on Windows the working
// set, which Wine takes from the same counters of the Linux process).
#include <cstddef>

namespace bench {

std::size_t MemoryNow();
// The most the process has held since the last ResetMemoryPeak (or its start, where the
// OS cannot reset it).
std::size_t MemoryPeak();
void ResetMemoryPeak();

}  // namespace bench
