/*
 * Reads the process's working set, current and peak, from a fresh Windows query per call.
 */
#include "ProcessMemory.h"

#include <windows.h>
#include <psapi.h>

namespace bench {

namespace {

PROCESS_MEMORY_COUNTERS Counters()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

}  // namespace

// Bytes to whole KiB, rounded down: 6000 gives 5.
std::size_t MemoryNow() { return Counters().WorkingSetSize / 1024; }

std::size_t MemoryPeak() { return Counters().PeakWorkingSetSize / 1024; }

// A later MemoryPeak still covers earlier work.
void ResetMemoryPeak() {}  // Windows keeps the peak since the start

}  // namespace bench
