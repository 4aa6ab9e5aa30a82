"""Servers that are a ready-made program rather than a mail server, started in the
foreground and stopped by their pid file."""
from dataclasses import dataclass
from pathlib import Path

from . import process


@dataclass
class OldTlsServer:
    """openssl s_server speaking TLS 1.1 at most on 127.0.0.1: a server too old for the
    clients, which want TLS 1.2 or newer."""
    folder: Path
    port: int
    cert: Path          # CERT.crt and CERT.key

    @property
    def pidfile(self):
        return self.folder / "oldtls.pid"

    def start(self):
        self.stop()
        # The lowest security level, or OpenSSL 3 refuses TLS 1.1 itself.
        process.start_background(
            ["openssl", "s_server", "-accept", f"127.0.0.1:{self.port}", "-cert", f"{self.cert}.crt",
             "-key", f"{self.cert}.key", "-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0", "-quiet"],
            self.folder / "log" / "oldtls.log", self.pidfile)

    def targets(self):
        return [("127.0.0.1", self.port)]

    def stop(self):
        pid = process.read_pid(self.pidfile)
        if pid is not None:
            process.signal_pid(pid)
            process.wait_until(lambda: not process.alive(pid), 5, 0.05)
            self.pidfile.unlink(missing_ok=True)
