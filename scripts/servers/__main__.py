"""The command line of the test servers; see __init__.py."""
import contextlib
import fcntl
import shlex
import shutil
import sys
import tempfile
from pathlib import Path

from .ports import Ports
from .process import ServerError
from .sets import SETS

SKIP = 77  # what ctest counts as skipped


def chosen(names):
    unknown = [n for n in names if n not in SETS]
    if unknown:
        sys.exit(f"servers: no set {', '.join(unknown)}; the sets are {', '.join(SETS)}")
    return [n for n in SETS if n in names] if names else list(SETS)


def start(root, names, ports):
    """Starts each set under root (after stopping what a run before left there); their
    variables. Nothing is left running when one fails."""
    variables = {}
    started = []
    try:
        for name in names:
            server_set = SETS[name](root, ports)
            server_set.stop()
            started.append(server_set)
            variables.update(server_set.start())
    except (ServerError, OSError, RuntimeError):
        stop(started)
        raise
    return variables


def stop(server_sets):
    # The reverse order: an SMTP server may hold a POP3 server's auth socket.
    for server_set in reversed(server_sets):
        server_set.stop()


@contextlib.contextmanager
def locked(run):
    run.mkdir(parents=True, exist_ok=True)
    with open(run / "servers.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def rewrite_variables(run, name, variables):
    """Replaces the lines of set name in RUN/servers.env by variables."""
    path = run / "servers.env"
    prefix = f"QUILLBOX_TEST_{name.upper()}_"
    with locked(run):
        try:
            lines = [line for line in path.read_text(encoding="utf-8").splitlines() if not line.startswith(prefix)]
        except FileNotFoundError:
            lines = []
        lines += [f"{key}={value}" for key, value in variables.items()]
        new = path.with_name("servers.env.new")
        new.write_text("".join(line + "\n" for line in lines), encoding="utf-8")
        new.replace(path)


def fixture_cleanup(run, name):
    pointer = run / f"{name}.root"
    if pointer.exists():
        root = Path(pointer.read_text().strip())
        if root.is_dir():
            SETS[name](root, Ports(run)).stop()
            shutil.rmtree(root, ignore_errors=True)
        pointer.unlink()
    rewrite_variables(run, name, {})


def fixture_setup(run, name):
    fixture_cleanup(run, name)  # what a run that was cut short left
    why = SETS[name](run, Ports(run)).why_not()
    if why:
        rewrite_variables(run, name, {f"QUILLBOX_TEST_{name.upper()}_UNAVAILABLE": why})
        print(f"servers: the {name} servers cannot run here: {why}; the tests that need them skip")
        return
    # Under the system's temporary folder: every folder above a maildir must be searchable
    # by the mail processes (nobody), which a build folder in a home folder may not be.
    root = Path(tempfile.mkdtemp(prefix=f"quillbox-{name}-servers."))
    root.chmod(0o755)
    (run / f"{name}.root").write_text(f"{root}\n")
    variables = start(root, [name], Ports(run))
    rewrite_variables(run, name, variables)
    for key, value in variables.items():
        print(f"{key}={value}")


def main(argv):
    if len(argv) < 3 or argv[1] not in ("start", "stop", "fixture-setup", "fixture-cleanup"):
        sys.exit(f"usage: {argv[0]} start|stop ROOT [SET...] | fixture-setup|fixture-cleanup RUN SET\n"
                 f"  sets: {', '.join(SETS)}")
    command, folder, names = argv[1], Path(argv[2]).absolute(), chosen(argv[3:])
    try:
        if command == "fixture-setup":
            for name in names:
                fixture_setup(folder, name)
        elif command == "fixture-cleanup":
            for name in names:
                fixture_cleanup(folder, name)
        elif command == "stop":
            stop([SETS[name](folder, Ports(folder)) for name in names])
        else:
            if not folder.is_dir() or folder.stat().st_mode & 0o001 == 0:
                sys.exit(f"servers: {folder} must be a folder searchable by others (chmod 755)")
            for name in names:
                why = SETS[name](folder, Ports(folder)).why_not()
                if why:
                    print(f"servers: the {name} servers cannot run here: {why}", file=sys.stderr)
                    sys.exit(SKIP)
            for key, value in start(folder, names, Ports(folder)).items():
                print(f"export {key}={shlex.quote(str(value))}")
    except (ServerError, OSError, RuntimeError) as error:
        sys.exit(f"servers: {error}")


if __name__ == "__main__":
    main(sys.argv)
