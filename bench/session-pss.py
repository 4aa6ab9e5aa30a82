#!/usr/bin/env python3
"""The proportional set size of processes counted among a given set of processes only.

    session-pss.py PID... [-- OTHER_PID...]

prints, for each PID before "--", "PID PSS_kB": each resident page of the process
divided by the number of mappings of it among all the PIDs given (those after "--"
share pages but are not printed). The kernel's own PSS divides by every process on the
machine, so it moves whenever other work there maps the same libraries; this one
depends only on the processes named. Needs root (page frame numbers in pagemap).
"""
import struct
import sys
from collections import Counter

PAGE = 4096
PRESENT = 1 << 63
FRAME = (1 << 55) - 1


def resident_frames(pid):
    """The frame numbers of the process's resident pages, one per mapped page."""
    frames = []
    ranges = []
    with open(f"/proc/{pid}/smaps") as smaps:
        current = None
        for line in smaps:
            head = line.split(None, 1)[0]
            if "-" in head and not head.endswith(":"):
                start, end = (int(x, 16) for x in head.split("-"))
                current = (start, end)
            elif head == "Rss:" and int(line.split()[1]) > 0:
                ranges.append(current)  # only ranges that hold resident pages are read
    with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for start, end in ranges:
            pagemap.seek(start // PAGE * 8)
            data = pagemap.read((end - start) // PAGE * 8)
            for (entry,) in struct.iter_unpack("<Q", data):
                if entry & PRESENT and entry & FRAME:
                    frames.append(entry & FRAME)
    return frames


def main(argv):
    if "--" in argv:
        at = argv.index("--")
        shown, others = argv[:at], argv[at + 1:]
    else:
        shown, others = argv, []
    if not shown:
        sys.exit(__doc__)
    frames = {}
    for pid in dict.fromkeys(shown + others):
        try:
            frames[pid] = resident_frames(pid)
        except OSError:
            frames[pid] = []  # a process that ended shares nothing
    mappings = Counter()
    for pid_frames in frames.values():
        mappings.update(pid_frames)
    for pid in shown:
        pss = sum(1 / mappings[frame] for frame in frames[pid]) * PAGE / 1024
        print(pid, round(pss))


if __name__ == "__main__":
    main(sys.argv[1:])
