/*
 * Closes what lies around two kept descriptors: the pair is sorted, then one walk upward from 3
 * closes the numbers before, between and after them.
 */
#include "platform/posix/ChildDescriptors.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

void CloseRange(unsigned first, unsigned last)
{
    if (first > last || ::close_range(first, last, 0) == 0)
        return;
    rlimit limit{};
    const rlim_t top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? limit.rlim_cur : 65536;
    for (rlim_t fd = first; fd <= last && fd < top; ++fd)
        ::close(static_cast<int>(fd));
}

}  // namespace

void CloseDescriptorsBut(int keep, int keepToo)
{
    const int kept[2] = {keep < keepToo ? keep : keepToo, keep < keepToo ? keepToo : keep};
    unsigned next = 3;
    for (const int fd : kept) {
        // With -1 and 7, -1 is skipped, 3 to 6 are closed, then 8 and up; an equal pair is skipped
        // the second time.
        if (fd < static_cast<int>(next))
            continue;
        if (fd > static_cast<int>(next))
            CloseRange(next, static_cast<unsigned>(fd) - 1);
        next = static_cast<unsigned>(fd) + 1;
    }
    CloseRange(next, ~0U);
}

}  // namespace platform
