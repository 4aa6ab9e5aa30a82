"""What every test server shares: starting a daemon with its output kept in a log, waiting
until it listens or has ended, and the files its mail processes (user nobody) own."""
import os
import signal
import socket
import subprocess
import time
from pathlib import Path

# Dovecot will not run mail processes as root, and Postfix delivers as this user too.
MAIL_USER = 65534


class ServerError(Exception):
    """A server that could not be started or did not come up, with what its log said."""


def wait_until(test, seconds, interval=0.02):
    """Polls test until it holds or seconds have passed; its last answer."""
    deadline = time.monotonic() + seconds
    while True:
        if test():
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(interval)


def alive(pid):
    """Whether pid runs: an exited daemon lingers as a zombie for a while."""
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return False
    return state != "Z"


def read_pid(path):
    try:
        return int(Path(path).read_text().strip())
    except (OSError, ValueError):
        return None


def listening(host, port):
    try:
        socket.create_connection((host, port), 0.2).close()
        return True
    except OSError:
        return False


def wait_listening(targets, seconds=10):
    """Waits until something accepts on every (host, port)."""
    deadline = time.monotonic() + seconds
    for host, port in targets:
        if not wait_until(lambda: listening(host, port), max(0.0, deadline - time.monotonic())):
            raise ServerError(f"nothing listens on {host}:{port} after {seconds} s")


def run_daemon(command, log):
    """Runs a command that starts a daemon and returns. It never holds the caller's
    stdout: a daemon that inherits a pipe keeps its reader waiting until it stops."""
    Path(log).parent.mkdir(parents=True, exist_ok=True)
    with open(log, "ab") as errors:
        result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
    if result.returncode != 0:
        raise ServerError(f"{' '.join(map(str, command))} exited with {result.returncode}:\n{tail(log)}")


def start_background(command, log, pidfile):
    """Starts a program that stays in the foreground, as a child nobody waits for."""
    Path(log).parent.mkdir(parents=True, exist_ok=True)
    with open(log, "ab") as errors:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors,
                                   start_new_session=True)
    Path(pidfile).write_text(f"{process.pid}\n")
    return process


def tail(*logs, lines=20):
    """The last lines of each log that exists, for an error message."""
    text = []
    for log in logs:
        try:
            text += [f"{log}: {line}" for line in Path(log).read_text(errors="replace").splitlines()[-lines:]]
        except OSError:
            pass
    return "\n".join(text)


def signal_pid(pid, sig=signal.SIGTERM):
    try:
        os.kill(pid, sig)
    except (ProcessLookupError, PermissionError):
        pass


def give_to_mail_user(path):
    """Makes path and everything under it the mail user's."""
    os.chown(path, MAIL_USER, MAIL_USER)
    for folder, folders, files in os.walk(path):
        for name in folders + files:
            os.chown(os.path.join(folder, name), MAIL_USER, MAIL_USER)


def write_message(path, text):
    """One message file, its lines ended by CR LF as on the wire."""
    Path(path).write_bytes(text.replace("\n", "\r\n").encode())


def chmod_searchable(*paths):
    for path in paths:
        os.chmod(path, 0o755)
