/*
 * Reads the process's memory figures from Linux's /proc/self, which gives them in kB.
 */
#include "ProcessMemory.h"

#include <fstream>
#include <string>

namespace bench {

namespace {

// The colon in the comparison keeps a longer field name from matching. stoul skips the blanks and
// stops at the unit, so "VmRSS:  5120 kB" gives 5120; a missing field gives 0.
std::size_t StatusField(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return std::stoul(line.substr(name.size() + 1));
    return 0;
}

}  // namespace

std::size_t MemoryNow() { return StatusField("VmRSS"); }

std::size_t MemoryPeak() { return StatusField("VmHWM"); }

void ResetMemoryPeak()
{
    // 5: the peak resident set becomes the present one.
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
