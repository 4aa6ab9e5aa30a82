"""Loopback ports for the test servers. One registry file of the machine's lists every
port handed out with its owner, under a lock, so no two servers are ever given the same
port: not those of one run, nor those of runs at the same time (the GUI scenarios' own
sets beside ctest's, another checkout's tests). An owner whose folder is gone (a run that
was killed) holds its ports no more. Ports come from below the range the kernel gives
outgoing connections, so no client's socket takes one before its server has bound it;
each is checked free on every address its server will listen on."""
import contextlib
import fcntl
import random
import socket
import tempfile
from pathlib import Path

LOWEST = 10000
REGISTRY_FOLDER = Path(tempfile.gettempdir()) / "quillbox-test-ports"


def _first_ephemeral():
    try:
        return int(Path("/proc/sys/net/ipv4/ip_local_port_range").read_text().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


def _free(port, addresses):
    """Whether nothing is bound to port on any of addresses."""
    sockets = []
    try:
        for address in addresses:
            s = socket.socket(socket.AF_INET6 if ":" in address else socket.AF_INET)
            sockets.append(s)
            s.bind((address, port))
        return True
    except OSError:
        return False
    finally:
        for s in sockets:
            s.close()


def _owner_gone(owner):
    """Whether the run that owns a port ("SET ROOT") has left: its root folder is gone."""
    parts = owner.split(" ", 1)
    return len(parts) == 2 and parts[1].startswith("/") and not Path(parts[1]).exists()


class Ports:
    def __init__(self, folder):
        # The run's folder names it in its owners; the registry is the machine's.
        self.folder = REGISTRY_FOLDER
        self.registry = self.folder / "ports"

    @contextlib.contextmanager
    def _locked(self):
        self.folder.mkdir(parents=True, exist_ok=True)
        with open(self.folder / "ports.lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            yield

    def _entries(self):
        try:
            lines = self.registry.read_text().splitlines()
        except FileNotFoundError:
            return []
        return [(int(port), owner) for port, owner in (line.split(" ", 1) for line in lines if line)]

    def _write(self, entries):
        new = self.registry.with_suffix(".new")
        new.write_text("".join(f"{port} {owner}\n" for port, owner in entries))
        new.replace(self.registry)

    def take(self, owner, count, addresses=("127.0.0.1",)):
        """count ports for owner, free on every one of addresses."""
        with self._locked():
            entries = [(port, who) for port, who in self._entries() if not _owner_gone(who)]
            held = {port for port, _ in entries}
            candidates = list(range(LOWEST, _first_ephemeral()))
            random.shuffle(candidates)
            ports = []
            for port in candidates:
                if len(ports) == count:
                    break
                if port not in held and _free(port, addresses):
                    ports.append(port)
            if len(ports) < count:
                raise RuntimeError(f"only {len(ports)} of {count} free loopback ports")
            self._write(entries + [(port, owner) for port in ports])
            return ports

    def release(self, owner):
        """Gives back every port of owner."""
        with self._locked():
            self._write([(port, who) for port, who in self._entries() if who != owner])
