#!/usr/bin/python3
"""The Linux program's GUI scenarios, and their driver: quillbox in the calling script's
desktop session (scripts/qt-gui/desktop-session.sh: an X display, a session bus with the
stand-in tray host, a keyring, a PulseAudio null sink "test"), driven through its tray
icon over D-Bus or docked in an XEmbed tray, and through its windows with xdotool. Steps:
    fake-programs           a fake xdg-open and two new-mail programs first on the
                            program's PATH, that record their runs in {WORK}/opened,
                            {WORK}/new-mail.ran and {WORK}/own-mail.ran (bin/own-mail)
    sound                   a new-mail sound, {WORK}/new-mail.wav
    record-sound            records what the null sink plays from now on
    profile {NAME: VALUE} [{SECTION: {NAME: VALUE}}]  the program's profile in UTF-8,
                            {WORK}/config/Ferrowind/quillbox.conf: section Setting, and more
    earlier-profile ...     the same in Windows-1251, as an earlier version wrote it
    language VALUE          LANGUAGE for the next starts: the user's language, which the
                            program speaks ("ru" unless a scenario says otherwise; "" unsets)
    start [without-bus]     starts quillbox (without the session bus: no tray host to find)
    start-second            starts quillbox once more, as the same user, beside the running one
    start-service           starts quillbox --service as the same user, with no display; its
                            standard error in {WORK}/service.out
    trayer                  starts an XEmbed tray at the bottom right (stop-trayer ends it)
    private-bus             a session bus of the scenario's own, with no tray host on it,
                            for the program and the steps after it
    sni-host                a stand-in StatusNotifierItem host on that bus
    notification-server [CAPABILITY...]  the stand-in notification server on the bus, listing
                            the capabilities named too ("body-markup"); its calls in
                            {WORK}/notifications
    click-notification      a click on the last notification's body
    mailbox MAILDIR USER MESSAGE...  a user of the POP3 server's own (password "secret"),
                            its mailbox holding the messages (MAILDIR: {POP3_MAILDIR})
    wait-item SECONDS       the program's tray icon has registered on the bus
    wait-tooltip TEXT SECONDS  the icon's tooltip holds TEXT (as a query: the tooltip)
    activate X Y, context X Y  a left or right press on the icon at X, Y, over D-Bus
    menu SHOT KEYS          a right press on the icon over D-Bus, the menu it opens (and a
                            screenshot named SHOT, unless ""), then the keys
    menu-click LABEL        the item LABEL of the menu the icon exports over D-Bus
                            (com.canonical.dbusmenu) chosen as a tray host that draws the
                            menu itself chooses it
    wait-window TITLE SECONDS, wait-no-window TITLE SECONDS
    click-in TITLE FX FY    a left click at FX, FY (fractions of its size) in window TITLE
    mouse X Y, click BUTTON, keys KEYS, type TEXT, sleep SECONDS
    wait-line FILE LINE SECONDS  the file has the line LINE
    wait-lines FILE N SECONDS    the file has N lines or more
    wait-exit SECONDS       the program has ended
    wait-docked SECONDS     the icon shows in the XEmbed tray
    hover-icon              the pointer over the docked icon
    wait-docked-menu SECONDS  a menu of the program shows above the docked icon
Queries besides wait-tooltip:
    exported-menu           the exported menu as such a host opens it: its rows, "LABEL",
                            "LABEL (gray)" or "-", one per line
    icon-sizes              the sizes of the icon's pictures on the bus, "WxH" each
    focused                 the title of the window that has the keyboard's focus
    windows TITLE           how many windows titled TITLE show
    file PATH               "present" or "absent"
    text PATH               the file's text (UTF-8, line ends as they are)
    profile-value NAME [SECTION]  NAME's value in the profile's section (Setting), the
                            profile read as UTF-8
    profile-sections        the profile's sections, one per line
    mode PATH               the file's mode bits, in octal
    files PATTERN           how many files match the shell pattern
    sound-peak              ends the recording: its largest amplitude, 0 to 1
    mapped TEXT             the program's mapped files whose path holds TEXT, one per line
    service-mapped TEXT     the same of the service
    service-running         "yes" while the service runs, else how it ended
    closed-notifications    the ids of the notifications the program took away
    wait-closed COUNT SECONDS  the program has taken COUNT notifications away: their ids
Run by scripts/qt-gui-test.sh, which starts the session, as
    qt.py BUILD_DIR SHOTS WORK SCENARIO
"""
import glob
import importlib.util
import json
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

import dbus

from scenario import above, all_of, below, containing, main, other_than

HERE = Path(__file__).resolve().parent
_spec = importlib.util.spec_from_file_location("sni_host", HERE.parent.parent / "scripts" / "qt-gui" / "sni-host.py")
sni = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(sni)


def wait_until(test, seconds):
    deadline = time.monotonic() + float(seconds)
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > deadline:
            return value
        time.sleep(0.1)


def run(*command):
    result = subprocess.run([str(c) for c in command], capture_output=True, text=True)
    return result.returncode == 0, result.stdout.strip() or result.stderr.strip()


class QtDriver:
    def __init__(self, build, work):
        self.build, self.work = build, work
        self.program = None
        self.helpers = []  # trayer and the recorder, ended with the driver
        self.daemons = []  # the scenario's own bus, by its process id
        self.recorder = None
        self.docked = None
        self.second = None
        self.service = None
        self.menu_seconds = None
        self.language = "ru"  # the scenarios' texts are the program's Russian ones
        self.bus = dbus.SessionBus()
        self.bus_address = None  # the scenario's own bus, once it has one
        self.trayer = None
        self.profile = work / "config" / "Ferrowind" / "quillbox.conf"

    def windows(self, *search):
        ok, out = run("xdotool", "search", "--onlyvisible", *search)
        return out.split() if ok else []

    def program_windows(self):
        return self.windows("--pid", self.program.pid) if self.program else []

    def geometry(self, window):
        ok, out = run("xdotool", "getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return {k: int(v) for k, v in values.items() if k in ("X", "Y", "WIDTH", "HEIGHT")}

    def titled(self, title):
        return self.windows("--name", f"^{title}$")

    def docked_icon(self):
        """The centre of the program's window in the tray's panel at the bottom."""
        for window in self.program_windows():
            g = self.geometry(window)
            if g and g["Y"] >= 700:
                return g["X"] + g["WIDTH"] // 2, g["Y"] + g["HEIGHT"] // 2
        return None

    def docked_menu(self):
        """A window of the program taller than a tooltip, above the docked icon, and not
        the About window (which shows for a moment at start)."""
        for window in self.program_windows():
            if run("xdotool", "getwindowname", window)[1] == "Quillbox 2.0":
                continue
            g = self.geometry(window)
            if g and g["HEIGHT"] > 80 and g["Y"] + g["HEIGHT"] <= self.docked[1]:
                return True
        return False

    def item(self):
        return sni.item_object(self.bus)

    def tooltip(self):
        try:
            return sni.tooltip(self.bus)
        except (dbus.DBusException, SystemExit):
            return ""

    def drive(self, name, *args):
        step = getattr(self, "drive_" + name.replace("-", "_"), None)
        if step is None:
            return False, f"no step {name}"
        try:
            return step(*args)
        except (dbus.DBusException, SystemExit) as error:
            return False, str(error)

    def drive_fake_programs(self):
        (self.work / "bin").mkdir(exist_ok=True)
        for name, record, line in (("xdg-open", "opened", '"$1"'), ("new-mail", "new-mail.ran", "started"),
                                   ("own-mail", "own-mail.ran", "started")):
            path = self.work / "bin" / name
            path.write_text(f'#!/bin/sh\necho {line} >> "{self.work / record}"\n')
            path.chmod(0o755)
        return True, ""

    def drive_sound(self):
        return run("sox", "-n", "-r", "44100", "-c", "1", "-b", "16", self.work / "new-mail.wav", "synth", "0.5",
                   "sine", "880", "vol", "0.8")

    def drive_record_sound(self):
        self.recorder = subprocess.Popen(["parecord", "--device=test.monitor", "--file-format=wav",
                                          self.work / "played.wav"], stderr=subprocess.DEVNULL)
        self.helpers.append(self.recorder)
        return True, ""

    def drive_profile(self, values, sections=None, encoding="utf-8"):
        self.profile.parent.mkdir(parents=True, exist_ok=True)
        text = ""
        for section, keys in {"Setting": values, **(sections or {})}.items():
            text += f"[{section}]\n" + "".join(f"{k}={v}\n" for k, v in keys.items())
        self.profile.write_bytes(text.encode(encoding))
        self.profile.chmod(0o600)
        return True, ""

    def drive_earlier_profile(self, values, sections=None):
        return self.drive_profile(values, sections, "cp1251")

    def session(self):
        """The environment of the session's programs: its bus is the scenario's own once it
        has one."""
        return dict(os.environ, **({"DBUS_SESSION_BUS_ADDRESS": self.bus_address} if self.bus_address else {}))

    def environment(self):
        """The program's environment: its private folders, the fake programs first on its
        PATH, the user's language."""
        env = dict(self.session(), XDG_CONFIG_HOME=str(self.work / "config"), XDG_STATE_HOME=str(self.work / "state"),
                   XDG_DATA_HOME=str(self.work / "data"), XDG_RUNTIME_DIR=str(self.work / "runtime"), PATH=f"{self.work / 'bin'}:{os.environ['PATH']}")
        env.pop("LANGUAGE", None)
        if self.language:
            env["LANGUAGE"] = self.language
        return env

    def drive_language(self, value):
        self.language = value
        return True, ""

    def drive_start(self, how="with-bus"):
        env = self.environment()
        if how == "without-bus":
            del env["DBUS_SESSION_BUS_ADDRESS"]
        (self.work / "runtime").mkdir(mode=0o700, exist_ok=True)
        with open(self.work / "quillbox.out", "ab") as out:
            self.program = subprocess.Popen([self.build / "quillbox"], env=env, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=subprocess.STDOUT)
        return True, ""

    def drive_start_second(self):
        """Starts quillbox once more, as the same user, beside the running one."""
        env = self.environment()
        with open(self.work / "second.out", "ab") as out:
            self.second = subprocess.Popen([self.build / "quillbox"], env=env, stdin=subprocess.DEVNULL, stdout=out,
                                           stderr=subprocess.STDOUT)
        self.helpers.append(self.second)
        return True, ""

    def drive_start_service(self):
        """Starts quillbox --service as the same user, with no display."""
        env = self.environment()
        env.pop("DISPLAY", None)
        (self.work / "runtime").mkdir(mode=0o700, exist_ok=True)
        with open(self.work / "service.out", "ab") as out:
            self.service = subprocess.Popen([self.build / "quillbox", "--service"], env=env, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=out)
        self.helpers.append(self.service)
        return True, ""

    def drive_notification_server(self, *capabilities):
        """The stand-in notification server on the session bus, recording to {WORK}/notifications,
        listing the capabilities named besides its own."""
        with open(self.work / "notify-server.out", "ab") as out:
            self.helpers.append(subprocess.Popen([HERE.parent.parent / "scripts" / "qt-gui" / "notify-server.py", "serve",
                                                  self.work / "notifications", *capabilities],
                                                 stdout=out, stderr=subprocess.STDOUT, env=self.session()))
        found = wait_until(lambda: self.try_dbus(
            lambda: self.bus.name_has_owner("org.freedesktop.Notifications")), 5)
        return bool(found), "the notification server owns its name" if found else "no notification server"

    def drive_mailbox(self, maildir, user, *messages):
        """A user of the POP3 server's own, password "secret", whose mailbox holds the
        messages; maildir is the server's user's (POP3_MAILDIR), beside which its users file is."""
        base = Path(maildir).parents[2]
        home = base / "mail" / user
        shutil.rmtree(home, ignore_errors=True)
        for sub in ("cur", "new", "tmp"):
            (home / "Maildir" / sub).mkdir(parents=True)
        for n, text in enumerate(messages, 1):
            (home / "Maildir" / "cur" / f"{1000000000 + n}.M{n}P1.scenario:2,").write_bytes(
                text.replace("\n", "\r\n").encode())
        with open(base / "users", "a") as users:
            users.write(f"{user}:{{PLAIN}}secret\n")
        # The server reads its users file again at most once a second.
        second = int(time.time())
        while int(time.time()) == second:
            time.sleep(0.02)
        return True, f"{user} with {len(messages)} messages"

    def drive_click_notification(self):
        return run(HERE.parent.parent / "scripts" / "qt-gui" / "notify-server.py", "click")

    def drive_private_bus(self):
        address = f"unix:path={self.work / 'bus'}"
        ok, pid = run("dbus-daemon", f"--config-file={HERE.parent.parent / 'scripts' / 'qt-gui' / 'session-bus.conf'}",
                      "--fork", "--nopidfile", f"--address={address}", "--print-pid=1")
        if not ok:
            return False, pid
        self.daemons.append(int(pid))
        self.bus_address = address
        self.bus = dbus.bus.BusConnection(address)
        return True, address

    def drive_sni_host(self):
        with open(self.work / "sni-host.out", "ab") as out:
            self.helpers.append(subprocess.Popen([HERE.parent.parent / "scripts" / "qt-gui" / "sni-host.py", "serve"],
                                                 stdout=out, stderr=subprocess.STDOUT, env=self.session()))
        up = wait_until(lambda: self.try_dbus(lambda: self.bus.name_has_owner(sni.WATCHER)), 5)
        return bool(up), "the tray host is up" if up else "the tray host did not come up"

    def notifications(self):
        return [json.loads(line) for line in self.lines(self.work / "notifications") if line.strip()]

    def drive_trayer(self):
        with open(self.work / "trayer.out", "ab") as out:
            self.trayer = subprocess.Popen(
                ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "32",
                 "--SetDockType", "true", "--transparent", "false"], stdout=out, stderr=subprocess.STDOUT)
            self.helpers.append(self.trayer)
        # The tray is up before the program starts: a tray that comes later is another case.
        up = wait_until(lambda: run("xdotool", "search", "--class", "trayer")[0], 10)
        return bool(up), "the XEmbed tray is up" if up else "trayer did not come up"

    def drive_stop_trayer(self):
        self.trayer.terminate()
        self.trayer.wait(5)
        gone = wait_until(lambda: not run("xdotool", "search", "--class", "trayer")[0], 5)
        return bool(gone), "the XEmbed tray is gone" if gone else "trayer's window is still there"

    def drive_wait_item(self, seconds):
        found = wait_until(lambda: self.try_dbus(lambda: sni.items(self.bus)), seconds)
        return bool(found), f"tray icon {found[0]}: {self.tooltip()!r}" if found else "no tray icon registered"

    def try_dbus(self, call):
        try:
            return call()
        except dbus.DBusException:
            return None

    def drive_wait_tooltip(self, text, seconds):
        found = wait_until(lambda: text in self.tooltip(), seconds)
        return found, f"tooltip {self.tooltip()!r}"

    def drive_activate(self, x, y):
        self.item().Activate(dbus.Int32(x), dbus.Int32(y), dbus_interface=sni.ITEM)
        return True, ""

    def drive_context(self, x, y):
        self.item().ContextMenu(dbus.Int32(x), dbus.Int32(y), dbus_interface=sni.ITEM)
        return True, ""

    def drive_menu(self, shot, keys):
        # The program's windows that show now: the menu is one more while it is open.
        run("xdotool", "mousemove", 900, 700)
        before = len(self.program_windows())
        pressed = time.monotonic()
        self.drive_context(900, 700)
        if not wait_until(lambda: len(self.program_windows()) > before, 5):
            return False, "the right press opened no menu"
        self.menu_seconds = time.monotonic() - pressed
        time.sleep(0.2)  # painted
        taken = f"screenshot {self.shot(shot)}" if shot else ""
        ok, text = self.drive_keys(keys, 60)
        return ok, text or taken

    def drive_menu_click(self, label):
        sni.click(self.bus, label)
        return True, ""

    def drive_wait_window(self, title, seconds):
        return bool(wait_until(lambda: self.titled(title), seconds)), f"window [{title}]"

    def drive_wait_no_window(self, title, seconds):
        return bool(wait_until(lambda: not self.titled(title), seconds)), f"no window [{title}]"

    def drive_click_in(self, title, fx, fy):
        windows = self.titled(title)
        if not windows:
            return False, f"no window [{title}]"
        g = self.geometry(windows[0])
        return run("xdotool", "mousemove", g["X"] + int(g["WIDTH"] * fx), g["Y"] + int(g["HEIGHT"] * fy), "click", 1)

    def drive_mouse(self, x, y):
        return run("xdotool", "mousemove", x, y)

    def drive_click(self, button):
        return run("xdotool", "click", button)

    def drive_keys(self, keys, delay=40):
        return run("xdotool", "key", "--delay", delay, *keys.split())

    def drive_type(self, text):
        return run("xdotool", "type", "--delay", 40, text)

    def drive_sleep(self, seconds):
        time.sleep(float(seconds))
        return True, ""

    def lines(self, path):
        try:
            return Path(path).read_text(errors="replace").splitlines()
        except OSError:
            return []

    def drive_wait_line(self, path, line, seconds):
        return bool(wait_until(lambda: line in self.lines(path), seconds)), f"{path}: {self.lines(path)[-3:]}"

    def drive_wait_lines(self, path, count, seconds):
        return bool(wait_until(lambda: len(self.lines(path)) >= count, seconds)), f"{len(self.lines(path))} lines"

    def drive_wait_exit(self, seconds):
        try:
            return True, f"ended with {self.program.wait(float(seconds))}"
        except subprocess.TimeoutExpired:
            return False, "still running"

    def drive_wait_docked(self, seconds):
        self.docked = wait_until(self.docked_icon, seconds)
        if not self.docked:
            return False, "not docked; the program's last output: " + " | ".join(self.output())
        return True, f"docked at {self.docked[0]}, {self.docked[1]}"

    def drive_hover_icon(self):
        return run("xdotool", "mousemove", *self.docked)

    def drive_wait_docked_menu(self, seconds):
        return bool(wait_until(self.docked_menu, seconds)), "a menu above the docked icon"

    def ask(self, name, *args):
        if name == "wait-tooltip":
            return self.drive_wait_tooltip(*args)[0], self.tooltip()
        on_the_bus = {"exported-menu": lambda: "\n".join(sni.menu_rows(self.bus)),
                      "icon-sizes": lambda: " ".join(sni.icon_sizes(self.bus))}
        if name in on_the_bus:
            try:
                return True, on_the_bus[name]()
            except (dbus.DBusException, SystemExit) as error:
                return False, str(error)
        if name == "notifications":
            # The Notify calls after the first number skipped: "summary | body | replaces", a
            # line each.
            calls = [n for n in self.notifications() if n["call"] == "Notify"][int(args[0]):]
            return True, "\n".join(f"{n['summary']} | {n['body']} | {n['replaces']}" for n in calls)
        if name == "closed-notifications":
            return True, " ".join(str(n["id"]) for n in self.notifications() if n["call"] == "CloseNotification")
        if name == "wait-notifications":
            count = int(args[0])
            wait_until(lambda: len([n for n in self.notifications() if n["call"] == "Notify"]) >= count, args[1])
            calls = [n for n in self.notifications() if n["call"] == "Notify"]
            return len(calls) >= count, json.dumps(calls[count - 1], ensure_ascii=False) if len(calls) >= count else ""
        if name == "wait-closed":
            def closed():
                return [str(n["id"]) for n in self.notifications() if n["call"] == "CloseNotification"]
            wait_until(lambda: len(closed()) >= int(args[0]), args[1])
            return len(closed()) >= int(args[0]), " ".join(closed())
        if name == "menu-seconds":
            return True, f"{self.menu_seconds:.2f}"
        if name == "second-exited":
            try:
                return True, f"with {self.second.wait(float(args[0]))}"
            except subprocess.TimeoutExpired:
                return True, "still running"
        if name == "focused":
            ok, window = run("xdotool", "getwindowfocus")
            return ok, run("xdotool", "getwindowname", window)[1] if ok else window
        if name == "windows":
            return True, str(len(self.titled(args[0])))
        if name == "items":
            return True, str(len(self.try_dbus(lambda: sni.items(self.bus)) or []))
        if name in ("mapped", "service-mapped"):
            process = self.program if name == "mapped" else self.service
            with open(f"/proc/{process.pid}/maps") as maps:
                files = {line.split(None, 5)[5].strip() for line in maps if len(line.split(None, 5)) == 6}
            return True, "\n".join(sorted(f for f in files if args[0] in f))
        if name == "service-running":
            return True, "yes" if self.service.poll() is None else f"ended with {self.service.returncode}"
        if name == "running":
            return True, "yes" if self.program.poll() is None else f"ended with {self.program.returncode}"
        path = Path(args[0]) if args else None
        if name == "file":
            return True, "present" if path.exists() else "absent"
        if name == "text":
            try:
                return True, path.read_bytes().decode(errors="replace")
            except OSError as error:
                return False, str(error)
        if name == "mode":
            return True, f"{path.stat().st_mode & 0o777:o}"
        if name == "files":
            return True, str(len(glob.glob(args[0])))
        if name == "profile-value":
            section = args[1] if len(args) > 1 else "Setting"
            for key, value in self.profile_section(section):
                if key == args[0]:
                    return True, value
            return False, f"no {args[0]} in [{section}] of the profile"
        if name == "profile-sections":
            return True, "\n".join(line[1:-1] for line in self.profile_lines() if line.startswith("["))
        if name == "sound-peak":
            self.recorder.send_signal(signal.SIGINT)
            self.recorder.wait(10)
            ok, out = run("sox", self.work / "played.wav", "-n", "stat")
            for line in out.splitlines():
                if line.startswith("Maximum amplitude"):
                    return True, line.split()[-1]
            return False, out
        return False, f"no query {name}"

    def profile_lines(self):
        try:
            return self.profile.read_bytes().decode("utf-8").splitlines()
        except (OSError, UnicodeDecodeError):
            return []

    def profile_section(self, section):
        """The NAME, VALUE pairs of a section of the profile."""
        current = None
        for line in self.profile_lines():
            if line.startswith("["):
                current = line[1:-1]
            elif current == section and "=" in line:
                yield tuple(line.split("=", 1))

    def output(self):
        return self.lines(self.work / "quillbox.out")[-20:]

    def close(self):
        for process in [self.program, *reversed(self.helpers)]:
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
        for pid in self.daemons:
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass


PROFILE = {  # the mailbox of the servers' pop3 set, 4 messages; interval 1 s
    "server": "{POP3_HOST}",
    "portPOP": "{POP3_PORT}",
    "user": "{POP3_USER}",
    "pass": "{POP3_PASS}",  # plain text is read as the password; a save stores it protected
    "timeout": 1000,
    "sound": "{WORK}/new-mail.wav",
    "command": "https://quillbox.example/webmail",
    "shedprog": "{WORK}/bin/new-mail",
    "writelog": 1,
    "log-file": "{WORK}/journal.log",
}
NEW_MAIL = "Получена новая почта (4)"
QUIET = {  # the mailbox without a password and the journal off; no check falls due
    "server": "{POP3_HOST}",
    "portPOP": "{POP3_PORT}",
    "user": "{POP3_USER}",
    "timeout": 3600000,
    "writelog": 0,
}

SILENT = {**PROFILE, "server": "127.0.0.1", "portPOP": "{SILENT_PORT}"}  # a server that has hung
RELAYED = {**PROFILE, "server": "127.0.0.1", "portPOP": "{RELAY_PORT}"}  # a server that goes down and back
DOWN = "Нет связи с сервером 127.0.0.1"

# Beside the first mailbox, the same fixture user again under a name, and a mailbox on a
# server that has hung.
FURTHER = {
    "Mailbox2": {"name": "Дом", "server": "{POP3_HOST}", "portPOP": "{POP3_PORT}", "user": "{POP3_USER}",
                 "pass": "{POP3_PASS}", "timeout": 1000},
    "Mailbox3": {"name": "Стоп", "server": "127.0.0.1", "portPOP": "{SILENT_PORT}", "user": "nobody",
                 "pass": "none", "timeout": 1000},
}
SEVERAL = "Получена новая почта (8): {POP3_USER}@{POP3_HOST} 4, Дом 4"


# Mailboxes named in four scripts behind a first one with the Cyrillic password.
def _box(name, user="{POP3_USER}", password="{POP3_PASS}"):
    return {"name": name, "server": "{POP3_HOST}", "portPOP": "{POP3_PORT}", "user": user, "pass": password,
            "timeout": 1000}


SCRIPTS = {"Mailbox2": _box("Zoë Čapek"), "Mailbox3": _box("Почта"), "Mailbox4": _box("邮件 ✉📬")}
IN_EVERY_SCRIPT = "Получена новая почта (16): {POP3_CYRILLIC_USER}@{POP3_HOST} 4, Zoë Čapek 4, Почта 4, 邮件 ✉📬 4"
# Beside the first mailbox the same fixture user again, through the relay, checked after it.
THROUGH_RELAY = {"Mailbox2": {"name": "Дом", "server": "127.0.0.1", "portPOP": "{RELAY_PORT}", "user": "{POP3_USER}",
                              "pass": "{POP3_PASS}", "timeout": 2000}}
SIDE_BY_SIDE = "Получена новая почта (4): {POP3_USER}@{POP3_HOST} 4\nДом: " + DOWN
RUSSIAN_MENU = "Настройки\nПроверить почту (gray)\nСмотреть журнал (gray)\n-\nО программе\n-\nВыход"
NO_TRAY = ("На рабочем столе нет области уведомлений (трея), и значку Quillbox негде показаться. Quillbox работает "
           "и покажет значок, как только она появится; его настройки открывает повторный запуск Quillbox. В GNOME "
           "область уведомлений даёт расширение AppIndicator (пакет gnome-shell-extension-appindicator).")

# A first start: no profile at all.
SET_UP_TIP = "Quillbox: настройте почтовый ящик (щёлкните по значку)"
SET_UP = ("Почтовый ящик ещё не настроен. Щёлкните здесь или по значку Quillbox, чтобы указать сервер, имя "
          "пользователя и пароль.")
CONF = "{WORK}/config/Ferrowind/quillbox.conf"
# A profile of the first release: its seventeen keys, none of the later ones; no check
# falls due.
FIRST_RELEASE = {
    "server": "{POP3_HOST}", "user": "{POP3_USER}", "pass": "{POP3_PASS}", "portPOP": "{POP3_PORT}",
    "timeout": 3600000, "serverSmtp": "smtp.example.org", "portSmtp": 2525, "forward": 1,
    "forward address": "me@example.org", "pager": 1, "pager address": "pager@example.org", "pagerid": "5551234",
    "sound": "{WORK}/new-mail.wav", "command": "https://quillbox.example/webmail", "shedprog": "{WORK}/bin/new-mail",
    "writelog": 1, "log-file": "{WORK}/journal.log",
}
# Beside the first mailbox (its program new-mail), the same fixture user again with a
# program of its own and no sound.
OWN_PROGRAM = {"Mailbox2": {"name": "Дом", "server": "{POP3_HOST}", "portPOP": "{POP3_PORT}", "user": "{POP3_USER}",
                            "pass": "{POP3_PASS}", "timeout": 1000, "own shedprog": 1,
                            "shedprog": "{WORK}/bin/own-mail", "own sound": 2}}

SCENARIOS = {
    # A first start with no profile at all: the tooltip and one notification invite to set
    # a mailbox up, and a click on the notification opens the sheet, whose first page shows
    # the first-run choices (UIDL, SSL/TLS on 995). "Проверить соединение" tries the
    # mailbox typed in over TLS; Save writes the choices, the invitation goes, and the
    # mailbox is checked: the first check records the messages there.
    "AFirstStartInvitesToSetUpAMailbox": [
        ("drive", "notification-server"),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "the tooltip invites to set a mailbox up", ("wait-tooltip", SET_UP_TIP, 5), SET_UP_TIP),
        ("expect", "so does one notification", ("wait-notifications", 1, 5),
         containing('"summary": "Quillbox", "body": "' + SET_UP + '"')),
        ("expect", "a notice of the program's own that a click answers", ("wait-notifications", 1, 1),
         containing('"actions": ["default", "Open"], "hints": {"desktop-entry": "quillbox"}')),
        ("expect", "nothing to check yet", ("exported-menu",), RUSSIAN_MENU.replace("журнал (gray)", "журнал")),
        ("drive", "click-notification"),
        ("drive", "wait-window", "Настройки", 5),
        ("drive", "sleep", 0.4),
        ("shot", "first-run-settings"),
        # The server's edit has the focus.
        ("drive", "type", "127.0.0.1"),
        ("drive", "keys", "Tab ctrl+a"),
        ("drive", "type", "{TLS_POP3S_PORT}"),
        ("drive", "keys", "Tab"),
        ("drive", "type", "{TLS_USER}"),
        ("drive", "keys", "Tab"),
        ("drive", "type", "{TLS_PASS}"),
        ("drive", "keys", "Tab ctrl+a"),
        ("drive", "type", "1"),
        ("drive", "keys", "Tab Tab"),  # past the encryption to the fingerprint
        ("drive", "type", "{TLS_FINGERPRINT_GOOD}"),
        ("drive", "keys", "Tab Tab Tab Tab space"),  # past UIDL, the sign-in and "Найти сервер…": the trial
        ("drive", "wait-window", "Проверка соединения", 15),
        ("drive", "sleep", 0.4),
        ("shot", "first-run-trial"),
        ("drive", "keys", "Return"),
        ("drive", "wait-no-window", "Проверка соединения", 5),
        ("drive", "keys", "shift+Tab shift+Tab shift+Tab shift+Tab Return"),  # back to an edit: Enter saves
        ("drive", "wait-no-window", "Настройки", 5),
        ("drive", "wait-line", CONF, "uidl=1", 5),
        ("expect", "the mailbox saved as typed", (("profile-value", "server"), ("profile-value", "portPOP"),
                                                  ("profile-value", "timeout")), "127.0.0.1 {TLS_POP3S_PORT} 1000"),
        ("expect", "with the first-run choices: SSL/TLS, UIDL, notifications", (
            ("profile-value", "securityPOP"), ("profile-value", "uidl"), ("profile-value", "notify")), "2 1 1"),
        ("expect", "and SSL/TLS on 465 for the SMTP server", (("profile-value", "securitySmtp"),
                                                              ("profile-value", "portSmtp")), "2 465"),
        ("expect", "the invitation taken away", ("wait-closed", 1, 5), "1"),
        ("expect", "the tooltip as it has always been", ("wait-tooltip", "Проверка почты (Писем нет) ", 5),
         "Проверка почты (Писем нет) "),
        ("drive", "sleep", 2.5),  # the first check, one second after the save
        ("expect", "it recorded the messages there by their ids", ("files", "{WORK}/state/quillbox/seen-*"), "1"),
        ("expect", "without announcing them", ("wait-tooltip", "Проверка почты (Писем нет) ", 1),
         "Проверка почты (Писем нет) "),
        ("drive", "menu-click", "Выход"),
        ("drive", "wait-exit", 10),
    ],
    # A profile of the first release opened in the sheet and saved unchanged keeps every
    # one of its values; the password is then stored protected.
    "AFirstReleaseProfileSavedUnchangedKeepsItsValues": [
        ("drive", "profile", FIRST_RELEASE),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "no invitation: a server is named", ("wait-tooltip", "Проверка почты (Писем нет) ", 5),
         "Проверка почты (Писем нет) "),
        ("drive", "menu-click", "Настройки"),
        ("drive", "wait-window", "Настройки", 5),
        ("drive", "sleep", 0.3),
        ("drive", "keys", "ctrl+Tab ctrl+Tab ctrl+Tab ctrl+Tab"),  # every page shown, back to the first
        ("drive", "sleep", 0.3),
        ("drive", "keys", "Return"),  # "Сохранить"
        ("drive", "wait-no-window", "Настройки", 5),
        ("drive", "wait-line", CONF, "uidl=0", 5),
        *[("expect", f"{key} kept", ("profile-value", key), str(value))
          for key, value in FIRST_RELEASE.items() if key != "pass"],
        ("expect", "the password stored protected", ("profile-value", "pass"), other_than("{POP3_PASS}")),
        ("expect", "the later keys at the defaults that keep the wire", (
            ("profile-value", "securityPOP"), ("profile-value", "securitySmtp"), ("profile-value", "uidl")), "0 0 0"),
        ("drive", "menu-click", "Выход"),
        ("drive", "wait-exit", 10),
    ],
    # Each mailbox's own program and sound: the further one runs its own program and plays
    # no sound, the first the shared ones, each for its own mail only; the mailbox dialog
    # shows the choices.
    "EachMailboxsOwnProgramRunsForItsMailAlone": [
        ("drive", "fake-programs"),
        ("drive", "sound"),
        ("drive", "record-sound"),
        ("drive", "profile", PROFILE, OWN_PROGRAM),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("drive", "wait-tooltip", "Получена новая почта (8)", 15),
        ("drive", "wait-lines", "{WORK}/own-mail.ran", 1, 10),
        ("drive", "wait-lines", "{WORK}/new-mail.ran", 1, 10),
        ("drive", "sleep", 2.5),  # more checks: nothing new
        ("expect", "the first mailbox's mail ran the shared program once", ("text", "{WORK}/new-mail.ran"), "started\n"),
        ("expect", "the further one's ran its own, once", ("text", "{WORK}/own-mail.ran"), "started\n"),
        ("drive", "menu-click", "Настройки"),
        ("drive", "wait-window", "Настройки", 5),
        ("drive", "keys", "ctrl+Tab ctrl+Tab ctrl+Tab"),
        ("drive", "sleep", 0.3),
        ("drive", "click-in", "Настройки", 0.1, 0.153),  # the row of "Дом"
        ("drive", "keys", "Tab Tab space"),  # "Изменить…"
        ("drive", "wait-window", "Почтовый ящик", 5),
        ("drive", "sleep", 0.4),
        ("shot", "mailbox-dialog-own"),
        ("drive", "keys", "Escape"),
        ("drive", "wait-no-window", "Почтовый ящик", 5),
        ("drive", "keys", "Escape"),
        ("drive", "wait-no-window", "Настройки", 5),
        ("drive", "menu-click", "Выход"),
        ("drive", "wait-exit", 10),
        ("expect", "the shared sound was played", ("sound-peak",), above(0.3)),
    ],
    # Three mailboxes behind the one icon: the tooltip counts each that has mail by name,
    # a further mailbox's mail is told under its name, and the one whose server has hung
    # holds neither the others nor the menu.
    "SeveralMailboxesBehindOneIcon": [
        ("drive", "fake-programs"),
        ("drive", "notification-server"),
        ("drive", "profile", PROFILE, FURTHER),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "the tooltip counts each mailbox by name", ("wait-tooltip", SEVERAL, 15), SEVERAL),
        ("expect", "a check is waiting on the silent server", ("silent-connections",), above(0)),
        ("drive", "sleep", 0.5),
        ("expect", "the named mailbox's mail is told under its name", ("notifications", 0),
         containing("Quillbox: Дом | Получена новая почта (4)")),
        # Each block is on disk once written; the journal goes with the program.
        ("expect", "the journal names the further mailbox", ("text", "{WORK}/journal.log"),
         containing("Дом: ")),
        ("drive", "menu", "several-menu", "Down Down Down Down Down"),
        ("expect", "the menu opened within a second", ("menu-seconds",), below(1.0)),
        ("drive", "keys", "Return"),  # "Выход"
        ("drive", "wait-exit", 3),
    ],
    # Passwords and names beyond ASCII. Through the profile: the Cyrillic password logs in,
    # and the names of four scripts show in the tooltip and the notifications. Through the
    # sheet, by the keyboard: a mailbox added under a name of emoji and CJK with the Latin
    # password, stored as typed, which logs in too.
    "PasswordsAndNamesInEveryScript": [
        ("drive", "fake-programs"),
        ("drive", "notification-server"),
        ("drive", "profile", {**PROFILE, "user": "{POP3_CYRILLIC_USER}", "pass": "{POP3_CYRILLIC_PASS}"}, SCRIPTS),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "the tooltip names each mailbox in its script", ("wait-tooltip", IN_EVERY_SCRIPT, 15),
         IN_EVERY_SCRIPT),
        ("drive", "sleep", 0.5),
        ("expect", "the notifications name them", ("notifications", 0),
         all_of(*(containing(f"Quillbox: {name} | Получена новая почта (4)")
                  for name in ("Zoë Čapek", "Почта", "邮件 ✉📬")))),
        ("drive", "menu-click", "Настройки"),
        ("drive", "wait-window", "Настройки", 5),
        ("drive", "keys", "ctrl+Tab ctrl+Tab ctrl+Tab"),
        ("drive", "sleep", 0.4),
        ("shot", "settings-4-every-script"),
        ("drive", "keys", "Tab space"),  # "Добавить…"
        ("drive", "wait-window", "Почтовый ящик", 5),
        ("drive", "type", "✉📬 邮件"),
        ("drive", "keys", "Tab"),
        ("drive", "type", "{POP3_HOST}"),
        ("drive", "keys", "Tab ctrl+a"),
        ("drive", "type", "{POP3_PORT}"),
        ("drive", "keys", "Tab"),
        ("drive", "type", "{POP3_LATIN_USER}"),
        ("drive", "keys", "Tab"),
        ("drive", "type", "{POP3_LATIN_PASS}"),
        ("drive", "keys", "Tab ctrl+a"),
        ("drive", "type", "1"),
        ("drive", "sleep", 0.3),
        ("shot", "mailbox-dialog-every-script"),
        ("drive", "keys", "Return"),  # OK
        ("drive", "wait-no-window", "Почтовый ящик", 5),
        ("drive", "keys", "shift+Tab Return"),  # from Добавить… to the list, and "Сохранить"
        ("drive", "wait-no-window", "Настройки", 5),
        ("drive", "wait-line", "{WORK}/config/Ferrowind/quillbox.conf", "[Mailbox5]", 5),  # saved
        ("expect", "the typed name saved", ("profile-value", "name", "Mailbox5"), "✉📬 邮件"),
        ("expect", "the names the profile had kept", tuple(("profile-value", "name", f"Mailbox{n}") for n in (2, 3, 4)),
         "Zoë Čapek Почта 邮件 ✉📬"),
        ("expect", "the typed password logs in", ("wait-tooltip", ", ✉📬 邮件 4", 15),
         IN_EVERY_SCRIPT.replace("(16)", "(20)") + ", ✉📬 邮件 4"),
        ("drive", "sleep", 0.5),
        ("expect", "and the new mailbox is told by its name", ("notifications", 0),
         containing("Quillbox: ✉📬 邮件 | Получена новая почта (4)")),
        ("drive", "menu-click", "Выход"),
        ("drive", "wait-exit", 10),
    ],
    # New mail in one mailbox while another fails: the new-mail icon, the mail and then the
    # failure in the tooltip and in the failure's notification, which goes once the failing
    # mailbox checks well again.
    "NewMailAndAFailureSideBySide": [
        ("drive", "fake-programs"),
        ("drive", "notification-server"),
        ("drive", "relay", "refuse"),
        ("drive", "profile", PROFILE, THROUGH_RELAY),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "the mail first, the failure after it", ("wait-tooltip", SIDE_BY_SIDE, 15), SIDE_BY_SIDE),
        ("expect", "the failure told with the mail", ("wait-notifications", 2, 10),
         containing('"body": "' + NEW_MAIL + ': ')),
        ("expect", "the failure after the mail", ("wait-notifications", 2, 1), containing(' 4\\nДом: ' + DOWN + '"')),
        ("drive", "relay", "pass"),
        ("expect", "both mailboxes' mail once it checks well", ("wait-tooltip", SEVERAL, 10), SEVERAL),
        ("expect", "and the failure's notification taken away", ("wait-closed", 1, 5), "1"),
        ("drive", "menu-click", "Выход"),
        ("drive", "wait-exit", 10),
    ],
    # The same two mailboxes docked in an XEmbed tray: the tooltip on hover, mail and failure
    # on their lines.
    "SideBySideInTheDockedTooltip": [
        ("drive", "fake-programs"),
        ("drive", "relay", "refuse"),
        ("drive", "profile", PROFILE, THROUGH_RELAY),
        ("drive", "trayer"),
        ("drive", "start", "without-bus"),
        ("drive", "wait-docked", 10),
        ("drive", "wait-lines", "{WORK}/new-mail.ran", 1, 15),  # the first mailbox's mail
        ("drive", "sleep", 1.5),  # and the other's first check, which fails
        ("drive", "hover-icon"),
        ("drive", "sleep", 2),
        ("shot", "xembed-side-by-side", "424x168+600+600"),
        ("drive", "click", 3),
        ("drive", "wait-docked-menu", 5),
        ("drive", "keys", "Down Down Down Down Down Return"),  # "Выход"
        ("drive", "wait-exit", 10),
    ],
    # The page "Ящики" of the settings sheet, by the keyboard: a mailbox added in its
    # dialog, then changed, the one the profile had removed, and Save: the new mailbox in
    # the section the removed one left, its password protected. The profile is one an
    # earlier version wrote in Windows-1251: read as it was, and UTF-8 once saved.
    "MailboxesInTheSettingsSheet": [
        ("drive", "earlier-profile", {**QUIET, "command": "{WORK}/клиент почты"},
         {"Mailbox2": {"name": "Дом", "server": "pop.home.example", "user": "ivan.h"}}),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("drive", "menu-click", "Настройки"),
        ("drive", "wait-window", "Настройки", 5),
        ("drive", "keys", "ctrl+Tab ctrl+Tab ctrl+Tab"),
        ("drive", "sleep", 0.4),
        ("shot", "settings-4"),
        # The list has the focus; Добавить… is the next tab stop.
        ("drive", "keys", "Tab space"),
        ("drive", "wait-window", "Почтовый ящик", 5),
        ("drive", "type", "Почта"),
        ("drive", "keys", "Tab"),
        ("drive", "type", "{POP3_HOST}"),
        ("drive", "keys", "Tab ctrl+a"),
        ("drive", "type", "{POP3_PORT}"),
        ("drive", "keys", "Tab"),
        ("drive", "type", "{POP3_USER}"),
        ("drive", "keys", "Tab"),
        ("drive", "type", "{POP3_PASS}"),
        ("drive", "keys", "Tab ctrl+a"),
        ("drive", "type", "30"),
        ("drive", "sleep", 0.3),
        ("shot", "mailbox-dialog"),
        ("drive", "keys", "Return"),  # OK
        ("drive", "wait-no-window", "Почтовый ящик", 5),
        ("drive", "sleep", 0.3),
        ("shot", "settings-4-added"),
        # The new row is selected: Изменить… after Добавить… changes it.
        ("drive", "keys", "Tab space"),
        ("drive", "wait-window", "Почтовый ящик", 5),
        ("drive", "keys", "ctrl+a"),
        ("drive", "type", "Работа"),
        ("drive", "keys", "Return"),
        ("drive", "wait-no-window", "Почтовый ящик", 5),
        # Back to the list, its first row ("Дом") chosen, and Удалить.
        ("drive", "keys", "shift+Tab shift+Tab Home Tab Tab Tab space"),
        ("drive", "sleep", 0.3),
        ("shot", "settings-4-removed"),
        ("drive", "keys", "Return"),  # "Сохранить"
        ("drive", "wait-no-window", "Настройки", 5),
        ("drive", "wait-line", "{WORK}/config/Ferrowind/quillbox.conf", "forwarded=1", 5),  # saved
        ("expect", "the changed name saved", ("profile-value", "name", "Mailbox2"), "Работа"),
        ("expect", "the profile holds the first mailbox and the new one", ("profile-sections",), "Setting\nMailbox2"),
        ("expect", "the new mailbox's server and port", (("profile-value", "server", "Mailbox2"),
                                                         ("profile-value", "portPOP", "Mailbox2")),
         "{POP3_HOST} {POP3_PORT}"),
        ("expect", "its interval in milliseconds", ("profile-value", "timeout", "Mailbox2"), "30000"),
        ("expect", "its user", ("profile-value", "user", "Mailbox2"), "{POP3_USER}"),
        ("expect", "its password stored protected", ("profile-value", "pass", "Mailbox2"), other_than("{POP3_PASS}")),
        ("expect", "checked and forwarded", (("profile-value", "checked", "Mailbox2"),
                                             ("profile-value", "forwarded", "Mailbox2")), "1 1"),
        ("expect", "the first mailbox kept", ("profile-value", "server"), "{POP3_HOST}"),
        ("expect", "the earlier version's text kept, in UTF-8 now", ("profile-value", "command"),
         "{WORK}/клиент почты"),
        ("drive", "menu-click", "Выход"),
        ("drive", "wait-exit", 10),
    ],
    # The program speaks the user's language: English for LANGUAGE=en, in the menu, the
    # tooltip, the About window, the journal and its viewer, every page of the settings
    # sheet and the mailbox dialog; Russian, as it always has, for a Russian user, and
    # when the setting "language" asks for it.
    "TheProgramInTheUsersLanguage": [
        ("drive", "profile", QUIET),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "a Russian user's menu is today's", ("exported-menu",), RUSSIAN_MENU),
        ("expect", "and so is the tooltip", ("wait-tooltip", "Проверка почты (Писем нет) ", 5),
         "Проверка почты (Писем нет) "),
        ("drive", "menu-click", "Выход"),
        ("drive", "wait-exit", 10),

        # The mailbox with its password and the journal on, and a further mailbox.
        ("drive", "profile", {**QUIET, "pass": "{POP3_PASS}", "writelog": 1, "log-file": "{WORK}/journal.log"},
         {"Mailbox2": {"name": "Home", "server": "pop.home.example", "user": "ivan.h"}}),
        ("drive", "language", "en"),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "an English user's menu is English", ("exported-menu",),
         "Settings\nCheck mail\nView log\n-\nAbout\n-\nExit"),
        ("expect", "and so is the tooltip", ("wait-tooltip", "No new mail", 5), "No new mail"),
        ("drive", "menu-click", "About"),
        ("drive", "wait-window", "Quillbox 2.0", 5),
        ("drive", "mouse", 10, 750),
        ("drive", "sleep", 0.4),
        ("shot", "about-english"),
        # "Close" sits at 172, 98 (55 x 19) of the window's 234 x 124 dialog units.
        ("drive", "click-in", "Quillbox 2.0", 199 / 234, 107 / 124),
        ("drive", "wait-no-window", "Quillbox 2.0", 5),
        ("drive", "menu-click", "Check mail"),
        ("drive", "wait-tooltip", "4 new messages", 10),
        ("expect", "the journal is written in English", ("text", "{WORK}/journal.log"),
         containing(" 4 new messages\r\n")),
        ("drive", "menu-click", "View log"),
        ("drive", "wait-window", "Log", 5),
        ("drive", "sleep", 0.4),
        ("shot", "journal-english"),
        ("drive", "keys", "Escape"),
        ("drive", "wait-no-window", "Log", 5),
        ("drive", "menu-click", "Settings"),
        ("drive", "wait-window", "Settings", 5),
        ("drive", "sleep", 0.3),
        # The server's edit has the focus: a server elsewhere, and the warning shows.
        ("drive", "keys", "ctrl+a"),
        ("drive", "type", "pop.example.org"),
        ("drive", "sleep", 0.4),
        ("shot", "settings-1-english"),
        ("drive", "keys", "ctrl+Tab"),
        ("drive", "sleep", 0.4),
        ("shot", "settings-2-english"),
        ("drive", "keys", "ctrl+Tab"),
        ("drive", "sleep", 0.4),
        ("shot", "settings-3-english"),
        ("drive", "keys", "ctrl+Tab"),
        ("drive", "sleep", 0.4),
        ("shot", "settings-4-english"),
        # The list has the focus; Add... is the next tab stop.
        ("drive", "keys", "Tab space"),
        ("drive", "wait-window", "Mailbox", 5),
        ("drive", "sleep", 0.4),
        ("shot", "mailbox-dialog-english"),
        ("drive", "keys", "Escape"),
        ("drive", "wait-no-window", "Mailbox", 5),
        ("drive", "keys", "Escape"),
        ("drive", "wait-no-window", "Settings", 5),
        ("drive", "menu-click", "Exit"),
        ("drive", "wait-exit", 10),

        ("drive", "profile", {**QUIET, "language": 1}),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "the setting wins over the user's language", ("exported-menu",), RUSSIAN_MENU),
        ("drive", "menu-click", "Выход"),
        ("drive", "wait-exit", 10),
    ],
    # New mail told in one notification of the desktop's, a click on it the press on the
    # icon; then the server down: the error icon and line, told once, and the mail state
    # back as it was once the server is there again, the error's notification gone.
    "NotificationsAndTheErrorState": [
        ("drive", "fake-programs"),
        ("drive", "notification-server"),
        ("drive", "profile", RELAYED),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("drive", "wait-tooltip", NEW_MAIL, 15),
        ("expect", "the new mail is told", ("wait-notifications", 1, 10),
         containing('"summary": "Quillbox", "body": "' + NEW_MAIL + '"')),
        ("expect", "as new mail of the program's desktop entry", ("wait-notifications", 1, 1),
         containing('"hints": {"category": "email.arrived", "desktop-entry": "quillbox"}')),
        ("expect", "with the program's icon", ("wait-notifications", 1, 1), containing('"icon": "quillbox",')),
        ("drive", "sleep", 0.5),
        ("shot", "notified"),
        ("drive", "click-notification"),
        ("drive", "wait-line", "{WORK}/opened", "https://quillbox.example/webmail", 5),
        ("drive", "relay", "refuse"),
        ("drive", "wait-tooltip", DOWN, 10),
        ("expect", "the error is told", ("wait-notifications", 2, 10), containing('"body": "' + DOWN + '"')),
        ("expect", "with the error state's icon", ("wait-notifications", 2, 1), containing('"icon": "quillbox-error",')),
        ("drive", "sleep", 2.5),  # more checks fail the same way
        ("expect", "told once, in place of the one shown", ("notifications", 1), "Quillbox | " + DOWN + " | 1"),
        ("drive", "relay", "pass"),
        ("expect", "a good check brings the mail state back", ("wait-tooltip", NEW_MAIL, 10), NEW_MAIL + "  "),
        ("expect", "and takes the error's notification away", ("wait-closed", 1, 5), "1"),
        ("drive", "menu", "", "Down Down Down Down Down Return"),  # "Выход"
        ("drive", "wait-exit", 10),
    ],
    # A notification server that reads markup in a body gets the sender and subject as
    # the plain text they are: their "&", "<" and ">" escaped, a zero-width space gone.
    "SendersAndSubjectsArePlainTextToAServerThatReadsMarkup": [
        ("drive", "fake-programs"),
        ("drive", "mailbox", "{POP3_MAILDIR}", "markup",
         'From: "Tom & Jerry" <tom@mail.test>\nTo: markup@mail.test\n'
         'Subject: =?utf-8?Q?<a_href=3D"https://verify.example">Click_to_verify</a>_<3_Pay=E2=80=8BPal?=\n\n'
         'A message whose subject is markup.\n'),
        ("drive", "notification-server", "body-markup"),
        ("drive", "profile", {**PROFILE, "user": "markup", "pass": "secret", "notify senders": 1}),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "the sender and subject are told as they read", ("wait-notifications", 1, 15),
         containing('"body": "Получена новая почта (1)\\nTom &amp; Jerry: '
                    '&lt;a href=\\"https://verify.example\\"&gt;Click to verify&lt;/a&gt; &lt;3 PayPal"')),
        ("drive", "menu-click", "Выход"),
        ("drive", "wait-exit", 10),
    ],
    # A check waits on a server that took the connection and says nothing: the tray menu
    # opens at once all the same, and Выход ends the program at once, the check with it.
    "TheTrayStaysFreeWhileAServerIsSilent": [
        ("drive", "profile", SILENT),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("drive", "sleep", 2.5),  # the first check, one interval after the start, is waiting
        ("expect", "a check is waiting on the silent server", ("silent-connections",), above(0)),
        ("drive", "menu", "silent-menu", "Down Down Down Down Down"),
        ("expect", "the menu opened within a second", ("menu-seconds",), below(1.0)),
        ("drive", "keys", "Return"),  # "Выход"
        ("drive", "wait-exit", 2),
    ],
    # A second start of the program for the same user says so and ends, and the first, which
    # goes on with its one icon, brings its settings sheet up in front; a start while the
    # sheet shows brings that one to the front again instead of opening another.
    "ASecondStartBringsUpTheFirstsSettings": [
        ("drive", "fake-programs"),
        ("drive", "profile", PROFILE),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("drive", "wait-tooltip", NEW_MAIL, 15),
        ("drive", "start-second"),
        ("drive", "wait-window", "Quillbox", 10),
        ("drive", "sleep", 0.3),
        ("shot", "second-start"),
        ("drive", "keys", "Return"),
        ("expect", "the second start ended", ("second-exited", 10), "with 0"),
        ("drive", "wait-window", "Настройки", 10),
        ("expect", "the first's settings sheet in front", ("focused",), "Настройки"),
        ("drive", "sleep", 0.3),
        ("shot", "second-start-settings"),
        ("expect", "one icon on the bus", ("items",), "1"),
        ("expect", "the first goes on", ("running",), "yes"),
        ("drive", "start-second"),
        ("drive", "wait-window", "Quillbox", 10),
        ("drive", "keys", "Return"),
        ("expect", "the third start ended", ("second-exited", 10), "with 0"),
        ("drive", "sleep", 0.5),  # the request answered
        ("expect", "still the one sheet", ("windows", "Настройки"), "1"),
        ("expect", "in front again", ("focused",), "Настройки"),
        ("drive", "keys", "Escape"),
        ("drive", "wait-no-window", "Настройки", 5),
        ("expect", "and is reached as before", ("wait-tooltip", NEW_MAIL, 5), NEW_MAIL + "  "),
        ("drive", "menu", "", "Down Down Down Down Down Return"),  # "Выход"
        ("drive", "wait-exit", 10),
    ],
    # The icon on the session bus: new mail found, the mail program opened by a left press,
    # the About window, the settings sheet saved, the journal viewer, the sound, Выход.
    # The tray program started while the service without a desktop runs for the same user
    # says that Quillbox is already running and ends; the service, which maps no toolkit
    # library, goes on.
    "TheTrayProgramBesideTheService": [
        ("drive", "profile", QUIET),
        ("drive", "start-service"),
        ("drive", "wait-line", "{WORK}/service.out", "Quillbox работает как служба и следит за 1 почтовым ящиком", 10),
        ("expect", "no toolkit library in the service", ("service-mapped", "libQt"), ""),
        ("drive", "start-second"),
        ("drive", "wait-window", "Quillbox", 10),
        ("drive", "sleep", 0.3),
        ("shot", "beside-the-service"),
        ("drive", "keys", "Return"),
        ("expect", "the tray program ended", ("second-exited", 10), "with 0"),
        ("expect", "the service goes on", ("service-running",), "yes"),
        ("expect", "and says where the tray program went", ("text", "{WORK}/service.out"),
         containing("Программа Quillbox в трее запущена, пока работает служба, и завершилась")),
    ],
    "TrayIconOnTheBus": [
        ("drive", "fake-programs"),
        ("drive", "sound"),
        ("drive", "record-sound"),
        ("drive", "profile", PROFILE),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "the tooltip tells of the new mail", ("wait-tooltip", NEW_MAIL, 15), NEW_MAIL + "  "),
        ("drive", "wait-lines", "{WORK}/new-mail.ran", 1, 10),  # the new-mail program ran
        # The sound has been played (before the new-mail program is started) by the sound
        # player in a process of its own: nothing of it is in the program.
        ("expect", "no sound server's library stays loaded", ("mapped", "pulse"), ""),
        ("expect", "nor the sound library itself", ("mapped", "canberra"), ""),
        # A left press while mail waits opens the mail program (here a web address, through the opener).
        ("drive", "activate", 500, 400),
        ("drive", "wait-line", "{WORK}/opened", "https://quillbox.example/webmail", 5),
        ("drive", "menu", "menu", "Down Down Down Down Return"),  # "О программе"
        ("drive", "wait-window", "Quillbox 2.0", 5),
        ("drive", "mouse", 10, 750),
        ("drive", "sleep", 0.4),
        ("shot", "about"),
        # "Закрыть" sits at 172, 98 (55 x 19) of the window's 234 x 124 dialog units.
        ("drive", "click-in", "Quillbox 2.0", 199 / 234, 107 / 124),
        ("drive", "wait-no-window", "Quillbox 2.0", 5),
        ("drive", "menu", "", "Down Return"),  # "Настройки"
        ("drive", "wait-window", "Настройки", 5),
        ("drive", "sleep", 0.3),
        # The first page has the focus in its first edit; the interval is the fifth tab stop.
        ("drive", "keys", "Tab Tab Tab Tab ctrl+a"),
        ("drive", "type", "2"),
        ("drive", "sleep", 0.2),
        ("shot", "settings-1"),
        ("drive", "keys", "ctrl+Tab"),
        ("drive", "sleep", 0.4),
        ("shot", "settings-2"),
        ("drive", "keys", "ctrl+Tab"),
        ("drive", "sleep", 0.4),
        ("shot", "settings-3"),
        ("drive", "keys", "Return"),  # "Сохранить"
        ("drive", "wait-no-window", "Настройки", 5),
        ("drive", "wait-line", "{WORK}/config/Ferrowind/quillbox.conf", "timeout=2000", 5),
        # The password is kept protected from the first save on, and the file is the user's alone.
        ("expect", "the saved password is stored protected", ("profile-value", "pass"), other_than("{POP3_PASS}")),
        ("expect", "the profile is the user's alone", ("mode", "{WORK}/config/Ferrowind/quillbox.conf"), "600"),
        ("drive", "menu", "", "Down Down Down Return"),  # "Смотреть журнал"
        ("drive", "wait-window", "Журнал", 5),
        # The journal is closed (and so on disk) while the viewer shows it: UTF-8, CR LF.
        ("expect", "the journal holds the new-mail line", ("text", "{WORK}/journal.log"), containing(NEW_MAIL + "\r\n")),
        ("drive", "sleep", 0.4),
        ("shot", "journal"),
        ("drive", "keys", "Return"),  # "Закрыть"
        ("drive", "wait-no-window", "Журнал", 5),
        ("drive", "menu", "", "Down Down Down Down Down Return"),  # "Выход"
        ("drive", "wait-exit", 10),
        ("expect", "the journal is deleted at exit", ("file", "{WORK}/journal.log"), "absent"),
        ("expect", "the new-mail sound was played", ("sound-peak",), above(0.3)),
    ],
    # A desktop with no tray at all (a session bus with no tray host, no XEmbed tray): a few
    # seconds after the start the program says so on its standard error and in a notice,
    # and waits; the icon docks once an XEmbed tray comes, and the notice goes. Started
    # again without a tray, its icon goes to a StatusNotifierItem host that comes later.
    "NoTrayUntilOneComes": [
        ("drive", "private-bus"),
        ("drive", "notification-server"),
        ("drive", "profile", QUIET),
        ("drive", "start"),
        ("drive", "wait-line", "{WORK}/quillbox.out", "quillbox: " + NO_TRAY, 10),
        ("expect", "the notice tells how to get a tray", ("wait-notifications", 1, 5),
         containing('"summary": "Quillbox", "body": "' + NO_TRAY + '"')),
        ("expect", "with the program's icon, and no action or category", ("wait-notifications", 1, 1),
         containing('"icon": "quillbox", "summary"')),
        ("expect", "a notice of the program's own", ("wait-notifications", 1, 1),
         containing('"actions": [], "hints": {"desktop-entry": "quillbox"}')),
        ("expect", "the program goes on", ("running",), "yes"),
        ("drive", "trayer"),
        ("drive", "wait-docked", 10),
        ("drive", "sleep", 0.5),
        ("shot", "no-tray-then-docked", "424x168+600+600"),
        ("expect", "the notice taken away once the icon shows", ("closed-notifications",), "1"),
        ("drive", "hover-icon"),
        ("drive", "click", 3),
        ("drive", "wait-docked-menu", 5),
        ("drive", "keys", "Down Down Down Return"),  # "Выход" (the check and the journal are gray)
        ("drive", "wait-exit", 10),

        ("drive", "stop-trayer"),
        ("drive", "start"),
        ("drive", "sleep", 1.5),  # the program has looked for a tray and found none
        ("drive", "sni-host"),
        ("drive", "wait-item", 10),
        ("expect", "the icon on the host that came, its menu drawn by the host", ("exported-menu",), RUSSIAN_MENU),
        ("expect", "no notice: the tray came in time", ("notifications", 1), ""),
        ("drive", "menu-click", "Выход"),
        ("drive", "wait-exit", 10),
    ],
    # The same program docked in an XEmbed tray (trayer), with no tray host on a bus: the
    # check finds the mail, the icon's tooltip on hover and its menu at a right click.
    "DockedInAnXembedTray": [
        ("drive", "fake-programs"),
        ("drive", "sound"),
        ("drive", "profile", PROFILE),
        ("drive", "trayer"),
        ("drive", "start", "without-bus"),
        ("drive", "wait-docked", 10),
        ("drive", "wait-lines", "{WORK}/new-mail.ran", 1, 15),  # the check found the mail
        ("drive", "hover-icon"),
        ("drive", "sleep", 2),
        ("shot", "xembed-tooltip", "424x168+600+600"),
        ("drive", "click", 3),
        ("drive", "wait-docked-menu", 5),
        ("drive", "sleep", 0.2),
        ("shot", "xembed-menu", "424x268+600+500"),
        ("drive", "keys", "Down Down Down Down Down Return"),  # "Выход"
        ("drive", "wait-exit", 10),
    ],
    # A mailbox over TLS: the TLS library comes into the program with the first check that
    # needs it (the module beside the program), and the check goes through it.
    "TlsLoadedWhenAMailboxAsksForIt": [
        ("drive", "profile", {**QUIET, "server": "127.0.0.1", "portPOP": "{TLS_POP3S_PORT}", "user": "{TLS_USER}",
                              "pass": "{TLS_PASS}", "securityPOP": 2, "fingerprintPOP": "{TLS_FINGERPRINT_GOOD}",
                              "timeout": 4000}),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "no TLS library before the first check", ("mapped", "libssl"), ""),
        ("expect", "the mailbox is checked over TLS", ("wait-tooltip", "Получена новая почта (2)", 15),
         "Получена новая почта (2)  "),
        ("expect", "through the program's TLS module", ("mapped", "quillbox-tls.so"), containing("/quillbox-tls.so")),
        ("drive", "menu", "", "Down Down Down Down Return"),  # "Выход" (the journal is off: its item is gray)
        ("drive", "wait-exit", 10),
    ],
    # The tray menu reached only as a StatusNotifierItem host that draws it itself reaches
    # it: through the menu the program exports over D-Bus, refreshed each time it opens.
    "TrayMenuOverDBus": [
        ("drive", "profile", QUIET),
        ("drive", "start"),
        ("drive", "wait-item", 10),
        ("expect", "the icon goes to the host drawn at each size, for trays at 1x and 2x", ("icon-sizes",),
         "16x16 22x22 24x24 32x32 44x44 48x48 64x64"),
        ("expect", "without a password and the journal off, the check and the journal gray", ("exported-menu",),
         "Настройки\nПроверить почту (gray)\nСмотреть журнал (gray)\n-\nО программе\n-\nВыход"),
        # The sheet shows what the profile holds: a password and the journal, saved as they are.
        ("drive", "profile", {**QUIET, "pass": "{POP3_PASS}", "writelog": 1, "log-file": "{WORK}/journal.log"}),
        ("drive", "menu-click", "Настройки"),
        ("drive", "wait-window", "Настройки", 5),
        ("drive", "sleep", 0.3),
        ("shot", "menu-settings"),
        ("drive", "keys", "Return"),  # "Сохранить"
        ("drive", "wait-no-window", "Настройки", 5),
        ("expect", "the menu as the host opens it again: nothing gray", ("exported-menu",),
         "Настройки\nПроверить почту\nСмотреть журнал\n-\nО программе\n-\nВыход"),
        ("drive", "menu-click", "Выход"),
        ("drive", "wait-exit", 10),
    ],
}

if __name__ == "__main__":
    main(SCENARIOS, QtDriver, sys.argv)
