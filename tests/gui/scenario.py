"""The runner of the GUI scenarios. A scenario is a table of steps that one run of the
program goes through, driven by one driver process: wine.py holds the Windows program's
tables and what their steps do, qt.py the Linux program's. The session around it (the
display, the bus, the mail server) is the calling script's.

A step is a tuple:
    ("drive", STEP, ARGUMENT...)        does STEP; when it fails the scenario ends there
    ("expect", WHAT, QUERY, EXPECTED)   asks QUERY, a tuple (STEP, ARGUMENT...) or a tuple of
                                        them (their answers joined by spaces), and compares
                                        the answer with EXPECTED: a text it must equal, or one
                                        of the checks below; a failure is counted and the
                                        scenario goes on
    ("shot", NAME[, GEOMETRY])          a screenshot of the display (cut to WxH+X+Y) in
                                        SHOTS/NAME.png
Texts in a step may name the run's variables in braces: {POP3_PORT} and the like for the
servers' QUILLBOX_TEST_... variables, {WORK} for the scenario's own folder, {SILENT_PORT}
for a server on 127.0.0.1 that takes every connection and never says a word, {RELAY_PORT}
for one that passes connections on to the POP3 server, or, after ("drive", "relay",
"refuse"), closes each at once as a server that is down does (and "pass" again).

To add a scenario: write its table under a name of its own in the SCENARIOS of wine.py or
qt.py, from the steps their drivers list. scripts/qt-gui-test.sh runs every scenario of
qt.py; a scenario of wine.py also needs its name in the list of tests/wine/CMakeLists.txt,
which makes a ctest test of each. One runs alone with
    scripts/wine-gui-test.sh build/windows build/windows/gui-shots NAME    (or qt-gui-test.sh)
"""
import os
import socket
import subprocess
import sys
import threading
from pathlib import Path


class Check:
    """An expectation other than equality: a description and a test of the answer."""

    def __init__(self, description, test):
        self.description = description
        self.test = test

    def __call__(self, answer, ask):
        try:
            return bool(self.test(answer, ask))
        except (ValueError, TypeError, IndexError):
            return False


def containing(text):
    return Check(f"containing {text!r}", lambda answer, ask: text in answer)


def all_of(*checks):
    return Check(" and ".join(c.description for c in checks), lambda answer, ask: all(c(answer, ask) for c in checks))


def not_containing(text):
    return Check(f"not containing {text!r}", lambda answer, ask: text not in answer)


def other_than(text):
    return Check(f"something other than {text!r}", lambda answer, ask: answer and answer != text)


def ignoring_case(text):
    return Check(f"{text!r} in any case", lambda answer, ask: answer.lower() == text.lower())


def bits(mask, value=None):
    """A hexadecimal number whose bits under mask are value (all of mask by default)."""
    value = mask if value is None else value
    return Check(f"bits {mask:#x} of it {value:#x}", lambda answer, ask: int(answer, 16) & mask == value)


def colour(description, test):
    """An answer "r g b" that passes test(r, g, b)."""
    return Check(description, lambda answer, ask: test(*map(int, answer.split())))


def above(limit):
    return Check(f"above {limit}", lambda answer, ask: float(answer) > limit)


def last_line(text):
    return Check(f"its last line {text!r}", lambda answer, ask: answer.splitlines()[-1] == text)


def answer_of(*query):
    """The answer of another query."""
    return Check(f"the answer of {' '.join(map(str, query))}", lambda answer, ask: answer == ask(query)[1])


class SilentServer:
    """Takes every connection on a loopback port and holds it without a word, as a server
    that has hung does; counts the connections."""

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.held = []
        threading.Thread(target=self.hold, daemon=True).start()

    def hold(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.held.append(connection)


class Relay:
    """A port on 127.0.0.1 that passes each connection on to the POP3 server, or closes it
    at once while refusing."""

    def __init__(self, upstream):
        self.upstream = upstream
        self.refusing = False
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            if self.refusing or self.upstream is None:
                client.close()
                continue
            try:
                server = socket.create_connection(self.upstream, timeout=5)
            except OSError:
                client.close()
                continue
            for source, sink in ((client, server), (server, client)):
                threading.Thread(target=self.pipe, args=(source, sink), daemon=True).start()

    @staticmethod
    def pipe(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def below(limit):
    return Check(f"below {limit}", lambda answer, ask: float(answer) < limit)


class Scenario:
    def __init__(self, name, steps, driver, shots, work):
        self.name = name
        self.steps = steps
        self.driver = driver
        self.shots = Path(shots)
        self.variables = {key[len("QUILLBOX_TEST_"):]: value for key, value in os.environ.items()
                          if key.startswith("QUILLBOX_TEST_")}
        self.variables["WORK"] = str(work)
        self.silent = SilentServer()
        self.variables["SILENT_PORT"] = str(self.silent.port)
        pop3 = (self.variables.get("POP3_HOST"), self.variables.get("POP3_PORT"))
        self.relay = Relay((pop3[0], int(pop3[1])) if pop3[0] and pop3[1] else None)
        self.variables["RELAY_PORT"] = str(self.relay.port)

    def fill(self, value):
        if isinstance(value, str) and "{" in value:
            return type(value)(value.format_map(self.variables))
        if isinstance(value, tuple):
            return tuple(self.fill(v) for v in value)
        if isinstance(value, dict):
            return {k: self.fill(v) for k, v in value.items()}
        return value

    def ask(self, query):
        if query == ("silent-connections",):
            return True, str(len(self.silent.held))
        if query and isinstance(query[0], tuple):
            answers = [self.ask(q) for q in query]
            return all(ok for ok, _ in answers), " ".join(text for _, text in answers)
        return self.driver.ask(*self.fill(query))

    def say(self, text):
        print(f"{self.name}: {text}", flush=True)

    def shot(self, name, geometry=None):
        self.shots.mkdir(parents=True, exist_ok=True)
        path = self.shots / f"{name}.png"
        crop = ["-crop", geometry] if geometry else []
        subprocess.run(["import", "-display", os.environ["DISPLAY"], "-window", "root", *crop, path], check=True)
        return path

    def run(self):
        (self.shots / f"{self.name}-failure.png").unlink(missing_ok=True)
        try:
            failed = self.steps_failed()
            if failed:
                self.report_failure()
            else:
                self.say("passed")
            return not failed
        finally:
            self.driver.close()

    def steps_failed(self):
        """Runs the steps; the numbers of those that failed."""
        failed = []
        for number, step in enumerate(self.steps, 1):
            kind, rest = step[0], self.fill(step[1:])
            if kind == "drive" and rest[0] == "relay":
                self.relay.refusing = rest[1] == "refuse"
                self.say(f"{number} relay {rest[1]}: ok")
            elif kind == "drive":
                ok, text = self.driver.drive(*rest)
                said = " ".join("..." if isinstance(r, dict) else str(r) for r in rest)
                self.say(f"{number} {said}: {'ok' if ok else 'FAILED'}{': ' + text if text else ''}")
                if not ok:
                    self.say(f"FAILED at step {number}; the rest of the scenario does not run")
                    return failed + [number]
            elif kind == "expect":
                what, query, expected = rest
                ok, answer = self.ask(query)
                if isinstance(expected, Check):
                    ok, wanted = ok and expected(answer, self.ask), expected.description
                else:
                    ok, wanted = ok and answer == expected, repr(expected)
                if ok:
                    self.say(f"{number} ok: {what}")
                else:
                    self.say(f"{number} FAILED: {what}\n    got:      {answer!r}\n    expected: {wanted}")
                    failed.append(number)
            elif kind == "shot":
                self.say(f"{number} screenshot {self.shot(*rest)}")
            else:
                raise ValueError(f"step {number}: no kind of step {kind!r}")
        if failed:
            self.say(f"FAILED: step{'s' if len(failed) > 1 else ''} {', '.join(map(str, failed))}")
        return failed

    def report_failure(self):
        try:
            self.say(f"the screen at the failure: {self.shot(self.name + '-failure')}")
        except (subprocess.CalledProcessError, OSError):
            pass
        for line in self.driver.output():
            print(f"  program: {line}")


def main(scenarios, make_driver, argv):
    """argv: BUILD_DIR SHOTS WORK SCENARIO; the exit code of the scenario."""
    if len(argv) != 5 or argv[4] not in scenarios:
        sys.exit(f"usage: {argv[0]} BUILD_DIR SHOTS WORK SCENARIO\n  scenarios: {', '.join(scenarios)}")
    build, shots, work, name = Path(argv[1]), Path(argv[2]), Path(argv[3]), argv[4]
    work.mkdir(parents=True, exist_ok=True)
    driver = make_driver(build, work)
    scenario = Scenario(name, scenarios[name], driver, shots, work)
    driver.shot = scenario.shot
    sys.exit(0 if scenario.run() else 1)
