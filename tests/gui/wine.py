#!/usr/bin/python3
"""The Windows program's GUI scenarios under Wine, and their driver: quillbox.exe under
Wine's virtual desktop (1280 x 800, its tray at the bottom right) in the calling script's
X display and Wine prefix, with one quillbox_gui_driver.exe beside it that answers the
steps it knows (tests/wine/Driver.cpp lists them); the steps below are done here:
    profile {NAME: VALUE} [{SECTION: {NAME: VALUE}}]  the program's profile in the
                            registry holds exactly these values (a number as REG_DWORD, a
                            text as REG_SZ): in Setting, and in the further sections
    click-row ID ROW [double]  a left click (or two) on row ROW of list ID of the page showing
    ui-locale LOCALE        the next starts run in the user interface language of LOCALE
                            (en_US.UTF-8), the code page staying 1251; "" for Russian again
    start                   starts quillbox.exe
    open-menu ROWS [MS]     a right click on the tray icon, the pointer moved off it, and
                            the menu's rows read against ROWS, once it opens (in MS)
    open-menu-at X Y ROWS   the same menu opened by the tray icon's right press at X, Y on
                            the screen, clear of the taskbar (that covers a menu at the tray),
                            the pointer then moved off it
    start-second            starts quillbox.exe once more beside the running one
    mouse-to ID DX DY       the pointer to DX, DY from the centre of control ID of the main
                            window
    mouse-click ID          a left click at the centre of that control
    click-at X Y            a left click at X, Y on the screen (away from a menu: it closes)
    windows-file PATH TEXT  a file of drive C: of the prefix (PATH as c:\\...), TEXT in
                            Windows-1251 with CR LF line ends
    sleep SECONDS
    exited SECONDS          (a query) "yes" once the program has ended, "no" after SECONDS
    second-exited SECONDS   (a query) the same of the second start
Run by scripts/wine-gui-test.sh, which starts the session, as
    wine.py BUILD_DIR SHOTS WORK SCENARIO
"""
import os
import select
import subprocess
import sys
import time
from pathlib import Path

from scenario import Check, above, answer_of, bits, colour, containing, ignoring_case, last_line, main, not_containing

HERE = Path(__file__).resolve().parent
WINE_RUN = HERE.parent.parent / "scripts" / "wine-run.sh"
ANSWER_SECONDS = 60  # the longest a step of the driver may take, its waits included


class WineDriver:
    def __init__(self, build, work):
        self.build, self.work = build, work
        self.program = None
        self.second = None
        self.ui_locale = ""
        self.driver = subprocess.Popen([WINE_RUN, build / "quillbox_gui_driver.exe"], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.pending = b""

    def step(self, *words):
        """One step of quillbox_gui_driver.exe: whether it held, and its answer. Its words go
        escaped as the answer comes, a backslash doubled and a line feed as backslash n."""
        line = "\t".join(str(word).replace("\\", "\\\\").replace("\n", "\\n") for word in words) + "\n"
        try:
            self.driver.stdin.write(line.encode())
            self.driver.stdin.flush()
        except BrokenPipeError:
            return False, "the driver has ended"
        deadline = time.monotonic() + ANSWER_SECONDS
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.driver.stdout], [], [], left)[0]:
                return False, f"the driver gave no answer in {ANSWER_SECONDS} s"
            chunk = os.read(self.driver.stdout.fileno(), 65536)
            if not chunk:
                return False, "the driver has ended"
            self.pending += chunk
        reply, self.pending = self.pending.split(b"\n", 1)
        status, _, text = reply.decode().partition("\t")
        text = text.replace("\\\\", "\0").replace("\\n", "\n").replace("\0", "\\")
        return status == "ok", text

    def xdotool(self, *words):
        result = subprocess.run(["xdotool", *map(str, words)], capture_output=True, text=True)
        return result.returncode == 0, result.stderr.strip()

    def centre(self, control, dx=0, dy=0):
        ok, rect = self.step("rect", control)
        if not ok:
            return None
        x, y, w, h = map(int, rect.split())
        return x + w // 2 + int(dx), y + h // 2 + int(dy)

    def drive(self, name, *args):
        if name == "profile":
            ok, text = self.step("profile-clear")
            sections = {"Setting": args[0], **(args[1] if len(args) > 1 else {})}
            for section, values in sections.items():
                for key, value in values.items():
                    if ok:
                        kind = "dword" if isinstance(value, (int, Dword)) else "sz"
                        ok, text = self.step("seed", key, kind, value, section)
            return ok, text
        if name == "ui-locale":
            self.ui_locale = args[0]
            return True, ""
        if name in ("start", "start-second"):
            env = dict(os.environ, QUILLBOX_WINE_UI_LOCALE=self.ui_locale)
            with open(self.work / "quillbox.out", "ab") as out:
                started = subprocess.Popen([WINE_RUN, self.build / "quillbox.exe"], stdin=subprocess.DEVNULL,
                                           stdout=out, stderr=subprocess.STDOUT, env=env)
            if name == "start":
                self.program = started
            else:
                self.second = started
            return True, ""
        if name == "open-menu":
            # The tray holds this one icon; then away from it, so that its tooltip does not
            # cover the menu, and off the menu too.
            ok, text = self.xdotool("mousemove", 1270, 790, "click", 3)
            ok = ok and self.xdotool("mousemove", 100, 100)[0]
            return self.step("menu", args[1] if len(args) > 1 else 4000, args[0]) if ok else (False, text)
        if name == "click-at":
            return self.xdotool("mousemove", args[0], args[1], "click", 1)
        if name == "open-menu-at":
            ok, text = self.xdotool("mousemove", args[0], args[1])
            ok, text = self.step("post-right-click") if ok else (ok, text)
            ok, text = self.step("menu", 4000, args[2]) if ok else (ok, text)
            return self.xdotool("mousemove", 100, 100) if ok else (ok, text)
        if name in ("mouse-to", "mouse-click"):
            point = self.centre(*args)
            if point is None:
                return False, f"no control {args[0]}"
            return self.xdotool("mousemove", *point, *(["click", 1] if name == "mouse-click" else []))
        if name == "click-row":
            ok, rect = self.step("row-rect", args[0], args[1])
            if not ok:
                return False, rect
            x, y, w, h = map(int, rect.split())
            clicks = ["--repeat", 2, "--delay", 80] if len(args) > 2 and args[2] == "double" else []
            return self.xdotool("mousemove", x + min(w // 2, 40), y + h // 2, "click", *clicks, 1)
        if name == "sleep":
            time.sleep(float(args[0]))
            return True, ""
        if name == "windows-file":
            drive, _, rest = args[0].partition(":")
            path = Path(os.environ["WINEPREFIX"]) / "drive_c" / rest.lstrip("\\").replace("\\", "/")
            if drive.lower() != "c":
                return False, f"not on drive C: {args[0]}"
            path.write_bytes(args[1].replace("\n", "\r\n").encode("cp1251"))
            return True, str(path)
        return self.step(name, *args)

    def ask(self, name, *args):
        if name in ("exited", "second-exited"):
            try:
                (self.program if name == "exited" else self.second).wait(float(args[0]))
                return True, "yes"
            except subprocess.TimeoutExpired:
                return True, "no"
        return self.step(name, *args)

    def output(self):
        try:
            return (self.work / "quillbox.out").read_text(errors="replace").splitlines()[-20:]
        except OSError:
            return []

    def close(self):
        for program in (self.program, self.second):
            if program is not None and program.poll() is None:
                program.kill()
                program.wait()
        self.driver.stdin.close()
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()


def ending(text):
    return Check(f"ending in {text!r}", lambda answer, ask: answer.endswith(text))


class Dword(str):
    """A profile value stored as a number that a variable fills in."""


def style_bits(mask, value):
    """list-look's window style, whose bits under mask are value."""
    return Check(f"style bits {mask:#x} of it {value:#x}", lambda answer, ask: int(answer.split()[1], 16) & mask == value)


MAILBOX = {  # a profile for the mailbox of the servers' pop3 set, 4 messages; interval 1 s
    "server": "{POP3_HOST}",
    "portPOP": Dword("{POP3_PORT}"),
    "user": "{POP3_USER}",
    "pass": "{POP3_PASS}",  # plain text is read as the password; a save stores it protected
    "timeout": 1000,
    "writelog": 1,
    "log-file": r"c:\quillbox.log",
    # No balloons but where a scenario tells of them: one that turns up late stands over
    # the tray menu that a step reads from the screen.
    "notify": 0,
}
TELLING = {**MAILBOX, "notify": 1}
NEW_MAIL = "Получена новая почта (4)"
ENABLED_MENU = "NNNSNSN"  # Проверить почту, ..., Выход: one letter a row, S a separator
VIEWER, SHEET, BOX = "Журнал", "Настройки", "Почтовый ящик"
RUN = r"Software\Microsoft\Windows\CurrentVersion\Run"  # where start at login is kept
APPROVED = r"Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"  # the Task Manager's switch
# The switch as the Task Manager leaves it when the user turns the program off: 03, then
# the time of it.
TURNED_OFF = "030000004e61bc0012d9d801"
QUOTED_PROGRAM = Check("the path of the running program in quotes",
                       lambda answer, ask: answer == '"' + ask(("program-path",))[1] + '"')


SILENT = {**MAILBOX, "server": "127.0.0.1", "portPOP": Dword("{SILENT_PORT}")}  # a server that has hung

IDLE = {**MAILBOX, "timeout": 3600000}  # no check falls due: the tooltip stays the idle one
RUSSIAN_MENU = "Настройки|Проверить почту|Смотреть журнал|О программе|Выход"
ENGLISH_MENU = "Settings|Check mail|View log|About|Exit"

CLOSED = {**TELLING, "server": "127.0.0.1", "portPOP": Dword("9")}  # nothing listens there

# Beside the first mailbox, the same fixture user again under a name, and a mailbox on a
# server that has hung.
FURTHER = {
    "Mailbox2": {"name": "Дом", "server": "{POP3_HOST}", "portPOP": Dword("{POP3_PORT}"), "user": "{POP3_USER}",
                 "pass": "{POP3_PASS}", "timeout": 1000},
    "Mailbox3": {"name": "Стоп", "server": "127.0.0.1", "portPOP": Dword("{SILENT_PORT}"), "user": "nobody",
                 "pass": "none", "timeout": 1000},
}
SEVERAL = "Получена новая почта (8): {POP3_USER}@{POP3_HOST} 4, Дом 4"
# Beside the first mailbox one whose server cannot be reached, checked after it.
BESIDE_CLOSED = {"Mailbox2": {"name": "Дом", "server": "127.0.0.1", "portPOP": Dword("9"), "user": "nobody",
                              "pass": "none", "timeout": 2500}}

# Mailboxes named in four scripts: the first with the Cyrillic password as the profile holds
# it, the second with the Latin one.
def _box(name, user="{POP3_USER}", password="{POP3_PASS}"):
    return {"name": name, "server": "{POP3_HOST}", "portPOP": Dword("{POP3_PORT}"), "user": user, "pass": password,
            "timeout": 1000}


SCRIPTS = {
    "Mailbox2": _box("Zoë Čapek", "{POP3_LATIN_USER}", "{POP3_LATIN_PASS}"),
    "Mailbox3": _box("Почта"),
    "Mailbox4": _box("邮件 ✉📬"),
}
IN_EVERY_SCRIPT = "Получена новая почта (16): {POP3_CYRILLIC_USER}@{POP3_HOST} 4, Zoë Čapek 4, Почта 4, 邮件 ✉📬 4"
LISTED_IN_EVERY_SCRIPT = ("Zoë Čapek | {POP3_HOST} | {POP3_LATIN_USER} | да\nПочта | {POP3_HOST} | {POP3_USER} | да\n"
                          "邮件 ✉📬 | {POP3_HOST} | {POP3_USER} | да")

# A first start, no profile at all.
SET_UP_TIP = "Quillbox: настройте почтовый ящик (щёлкните по значку)"
SET_UP = ("Почтовый ящик ещё не настроен. Щёлкните здесь или по значку Quillbox, чтобы указать сервер, имя "
          "пользователя и пароль.")
TRIAL = "Проверка соединения"
# A profile of the first release: its seventeen keys, none of the later ones; no check
# falls due.
FIRST_RELEASE = {
    "server": "pop.example.org", "user": "ivan", "pass": "secret", "portPOP": 1110, "timeout": 3600000,
    "serverSmtp": "smtp.example.org", "portSmtp": 2525, "forward": 1, "forward address": "me@example.org",
    "pager": 1, "pager address": "pager@example.org", "pagerid": "5551234", "sound": r"c:\ding.wav",
    "command": r"c:\mail\client.exe", "shedprog": r"c:\mail\new.exe", "writelog": 1, "log-file": r"c:\quillbox.log",
}


def stored_as(value):
    """stored's answer for a value the profile holds as written: a number in hexadecimal."""
    if isinstance(value, int):
        return Check(f"the number {value}", lambda answer, ask: int(answer, 16) == value)
    return value


# The first mailbox's new-mail program, and beside it the same fixture user again with a
# program of its own and no sound; each program notes its run in a file.
WITH_PROGRAM = {**MAILBOX, "shedprog": r"c:\new-mail.bat"}
OWN_PROGRAM = {"Mailbox2": {"name": "Дом", "server": "{POP3_HOST}", "portPOP": Dword("{POP3_PORT}"),
                            "user": "{POP3_USER}", "pass": "{POP3_PASS}", "timeout": 1000, "own shedprog": 1,
                            "shedprog": r"c:\own-mail.bat", "own sound": 2}}

SCENARIOS = {
    # A first start with no profile at all: the tooltip and a balloon invite to set a
    # mailbox up, and a click on the balloon opens the sheet with the first-run choices
    # (SSL/TLS on 995, UIDL). The encryption set to none moves the port back;
    # "Проверить соединение" tries the mailbox typed in, then a wrong password; Save writes
    # the choices kept.
    "AFirstStartInvitesToSetUpAMailbox": [
        ("drive", "profile", {}),
        ("drive", "start"),
        ("drive", "wait-tip", SET_UP_TIP, 15000),
        ("expect", "a balloon invites too", ("wait-balloon", 10000), ending("|" + SET_UP)),
        ("shot", "first-run-balloon"),
        ("drive", "click-balloon"),
        ("drive", "wait-window", SHEET, 5000),
        ("expect", "the first-run choices: SSL/TLS on its port", (("get", 1016), ("get", 1017)), "995 SSL/TLS"),
        ("expect", "and new mail told by UIDL", ("state", 1019), "enabled checked"),
        ("drive", "sleep", 0.5),
        ("shot", "first-run-sheet"),
        ("drive", "set", 1000, "{POP3_HOST}"),
        ("drive", "set", 1001, "{POP3_USER}"),
        ("drive", "set", 1002, "{POP3_PASS}"),
        ("drive", "choose", 1017, 0),  # "Нет": the servers' Dovecot here speaks no TLS
        ("expect", "the standard port follows the encryption", ("get", 1016), "110"),
        ("drive", "set", 1016, "{POP3_PORT}"),
        ("drive", "click", 1041),  # "Проверить соединение"
        ("expect", "the trial tells what worked", ("message", TRIAL, 15000),
         "Сервер {POP3_HOST} ответил, вход выполнен. Писем в ящике: 4.\nСвязь не зашифрована: сервер на этом "
         "компьютере."),
        ("drive", "sleep", 0.5),
        ("shot", "first-run-trial"),
        ("drive", "dismiss", TRIAL),
        ("drive", "wait-closed", TRIAL, 3000),
        ("drive", "set", 1002, "wrong"),
        ("drive", "click", 1041),
        ("expect", "and what failed and why", ("message", TRIAL, 15000),
         containing("ответил, но войти не удалось.\nСервер не принял имя пользователя или пароль.")),
        ("drive", "dismiss", TRIAL),
        ("drive", "wait-closed", TRIAL, 3000),
        ("drive", "set", 1002, "{POP3_PASS}"),
        ("drive", "set", 1014, "1"),
        ("drive", "press", "ok"),
        ("drive", "wait-closed", SHEET, 5000),
        ("drive", "wait-tip", "Проверка почты (Писем нет)", 5000),  # saved, and the invitation gone
        ("expect", "the first-run choices written on Save", (("stored", "uidl"), ("stored", "notify")), "0x1 0x1"),
        ("expect", "the SMTP server's too", (("stored", "securitySmtp"), ("stored", "portSmtp")), "0x2 0x1d1"),
        ("expect", "and the encryption as chosen", ("stored", "securityPOP"), "0x0"),
        ("drive", "sleep", 2),  # the first check records what is there: nothing is announced
        ("drive", "wait-tip", "Проверка почты (Писем нет)", 1000),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
    ],
    # A profile of the first release opened in the sheet and saved unchanged keeps every
    # one of its values; the password is then stored protected.
    "AFirstReleaseProfileSavedUnchangedKeepsItsValues": [
        ("drive", "profile", FIRST_RELEASE),
        ("drive", "start"),
        ("drive", "wait-tip", "Проверка почты (Писем нет)", 15000),
        ("drive", "sleep", 1.5),  # settled in the tray, the About window gone, before the menu
        ("drive", "wait-hidden", 5000),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 5),  # "Настройки"
        ("drive", "wait-window", SHEET, 5000),
        *[("drive", "page", page) for page in (1, 2, 3, 0)],
        ("drive", "press", "ok"),
        ("drive", "wait-closed", SHEET, 5000),
        ("drive", "sleep", 1),  # the values written once the sheet has gone
        *[("expect", f"{key} kept", ("stored", key), stored_as(value))
          for key, value in FIRST_RELEASE.items() if key != "pass"],
        ("expect", "the password stored protected", ("stored", "pass"), Check(
            "a protected password", lambda answer, ask: answer not in ("", "secret"))),
        ("expect", "the later keys at the defaults that keep the wire", (
            ("stored", "securityPOP"), ("stored", "securitySmtp"), ("stored", "uidl")), "0x0 0x0 0x0"),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
    ],
    # Each mailbox's own program: the further one runs its own, the first the shared one,
    # each once for its own mail.
    "EachMailboxsOwnProgramRunsForItsMailAlone": [
        ("drive", "windows-file", r"c:\new-mail.bat", "@echo started>>c:\\new-mail.ran\n"),
        ("drive", "windows-file", r"c:\own-mail.bat", "@echo started>>c:\\own-mail.ran\n"),
        ("drive", "profile", WITH_PROGRAM, OWN_PROGRAM),
        ("drive", "start"),
        ("drive", "wait-tip", "Получена новая почта (8)", 15000),
        ("drive", "wait-file", r"c:\own-mail.ran", 10000),
        ("drive", "wait-file", r"c:\new-mail.ran", 10000),
        ("drive", "sleep", 2.5),  # more checks: nothing new
        ("expect", "the first mailbox's mail ran the shared program once", ("file-rows", r"c:\new-mail.ran"),
         "|started"),
        ("expect", "the further one's ran its own, once", ("file-rows", r"c:\own-mail.ran"), "|started"),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 5),  # "Настройки"
        ("drive", "wait-window", SHEET, 5000),
        ("drive", "page", 3),
        ("drive", "click-row", 1023, 0, "double"),
        ("drive", "wait-window", BOX, 5000),
        ("expect", "its dialog shows its own choices", (("dialog-get", BOX, 1050), ("dialog-get", BOX, 1053)),
         "Без звука Своя программа"),
        ("drive", "sleep", 0.5),
        ("shot", "mailbox-dialog-own"),
        ("drive", "close", BOX),
        ("drive", "wait-closed", BOX, 3000),
        ("drive", "press", "cancel"),
        ("drive", "wait-closed", SHEET, 5000),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
    ],
    # Passwords and names beyond ASCII. Through the profile: the Cyrillic password and the
    # Latin one log in, and the names of four scripts show in the tooltip and the sheet.
    # Through the sheet: the Latin password typed for the first mailbox and a mailbox added
    # with the Cyrillic one under a name of emoji and CJK, stored as typed, and both log in.
    # A mailbox so named that cannot reach its server is told by name in the error balloon.
    "PasswordsAndNamesInEveryScript": [
        ("drive", "profile", {**MAILBOX, "user": "{POP3_CYRILLIC_USER}", "pass": "{POP3_CYRILLIC_PASS}"}, SCRIPTS),
        ("drive", "start"),
        ("drive", "wait-tip", IN_EVERY_SCRIPT, 15000),
        ("drive", "wait-hidden", 5000),
        ("drive", "sleep", 1),  # the start has settled: the menu takes the keys
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 5),  # "Настройки"
        ("drive", "wait-window", SHEET, 5000),
        ("drive", "page", 3),
        ("expect", "the sheet lists the names as the profile has them", ("cells", 1023), LISTED_IN_EVERY_SCRIPT),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-mailboxes-every-script"),
        ("drive", "page", 0),
        ("expect", "the first mailbox's password shows as stored", ("get", 1002), "{POP3_CYRILLIC_PASS}"),
        ("drive", "set", 1001, "{POP3_LATIN_USER}"),
        ("drive", "set", 1002, "{POP3_LATIN_PASS}"),
        ("drive", "page", 3),
        ("drive", "click", 1024),  # "Добавить…"
        ("drive", "wait-window", BOX, 5000),
        ("drive", "dialog-set", BOX, 1027, "✉📬 邮件"),
        ("drive", "dialog-set", BOX, 1000, "{POP3_HOST}"),
        ("drive", "dialog-set", BOX, 1016, "{POP3_PORT}"),
        ("drive", "dialog-set", BOX, 1001, "{POP3_CYRILLIC_USER}"),
        ("drive", "dialog-set", BOX, 1002, "{POP3_CYRILLIC_PASS}"),
        ("drive", "dialog-set", BOX, 1014, "1"),
        ("drive", "sleep", 0.5),
        ("shot", "mailbox-dialog-every-script"),
        ("drive", "close", BOX),
        ("drive", "wait-closed", BOX, 3000),
        ("drive", "press", "ok"),
        ("drive", "wait-closed", SHEET, 3000),
        ("drive", "sleep", 1),  # the sections are written once the sheet has gone
        ("expect", "the names stored as the sheet showed them",
         tuple(("stored", "name", f"Mailbox{n}") for n in range(2, 6)), "Zoë Čapek Почта 邮件 ✉📬 ✉📬 邮件"),
        ("expect", "the typed user stored", ("stored", "user"), "{POP3_LATIN_USER}"),
        ("expect", "the typed password stored protected", ("stored", "pass"), containing("qbxdp1:")),
        ("expect", "and the new mailbox's", ("stored", "pass", "Mailbox5"), containing("qbxdp1:")),
        ("drive", "wait-tip", IN_EVERY_SCRIPT.replace("(16): {POP3_CYRILLIC_USER}", "(20): {POP3_LATIN_USER}") +
         ", ✉📬 邮件 4", 15000),
        ("drive", "sleep", 2),  # more checks of each: none of them is refused
        ("expect", "every login held", ("file-rows", r"c:\quillbox.log"), not_containing("Unable login")),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),

        ("drive", "profile", {**IDLE, "notify": 1},
         {"Mailbox2": {**_box("邮件 ✉📬"), "server": "127.0.0.1", "portPOP": Dword("9")}}),
        ("drive", "start"),
        ("drive", "wait-tip", "邮件 ✉📬: Нет связи с сервером 127.0.0.1", 15000),
        ("expect", "the error is told by name in a balloon", ("wait-balloon", 10000),
         ending("|邮件 ✉📬: Нет связи с сервером 127.0.0.1")),
        ("shot", "error-balloon-every-script"),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
        ("expect", "the process ended", ("exited", 10), "yes"),
    ],
    # Three mailboxes behind the one icon: the tooltip counts each that has mail by name,
    # and the one whose server has hung holds neither the others nor the menu.
    "SeveralMailboxesBehindOneIcon": [
        ("drive", "profile", MAILBOX, FURTHER),
        ("drive", "start"),
        ("drive", "wait-tip", SEVERAL, 15000),
        ("expect", "a check is waiting on the silent server", ("silent-connections",), above(0)),
        ("drive", "wait-hidden", 5000),
        ("drive", "open-menu", ENABLED_MENU, 1000),
        ("shot", "several-menu"),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 3000),
    ],
    # New mail in one mailbox while another cannot reach its server: the new-mail icon, the
    # mail and then the failure in the tooltip and in the failure's balloon.
    "NewMailAndAFailureSideBySide": [
        ("drive", "profile", TELLING, BESIDE_CLOSED),
        ("drive", "start"),
        ("drive", "wait-tip", NEW_MAIL + ": {POP3_USER}@{POP3_HOST} 4\nДом: Нет связи с сервером 127.0.0.1", 15000),
        ("drive", "tray-shows-new-mail"),
        ("expect", "the failure told after the mail", ("wait-balloon", 10000),
         ending(" 4\nДом: Нет связи с сервером 127.0.0.1")),
        ("shot", "side-by-side-balloon"),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
    ],
    # The sheet's page "Ящики": the profile's mailbox listed, one added in the mailbox
    # dialog (its defaults, the encryption's port, a refused interval), changed by a double
    # click, the first removed, and Save: the registry holds the new mailbox in the key the
    # removed one left.
    "MailboxesInTheSettingsSheet": [
        ("drive", "profile", {**MAILBOX, "timeout": 3600000},
         {"Mailbox2": {"name": "Дом", "server": "pop.home.example", "user": "ivan.h"}}),
        ("drive", "start"),
        ("drive", "wait-tip", "Проверка почты (Писем нет)", 15000),
        ("drive", "wait-hidden", 5000),
        ("drive", "sleep", 1),  # the start has settled: the menu takes the keys
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 5),  # "Настройки"
        ("drive", "wait-window", SHEET, 5000),
        ("expect", "the fourth tab", ("tabs",), "Проверка\nПересылка\nДополнительно\nЯщики"),
        ("drive", "page", 3),
        ("expect", "the profile's further mailbox is listed", ("cells", 1023), "Дом | pop.home.example | ivan.h | да"),
        ("expect", "Изменить and Удалить are grey without a chosen row", (("state", 1025), ("state", 1026)),
         "disabled disabled"),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-mailboxes"),
        ("drive", "click", 1024),  # "Добавить…"
        ("drive", "wait-window", BOX, 5000),
        ("expect", "a new mailbox's defaults", (("dialog-get", BOX, 1016), ("dialog-get", BOX, 1014),
                                                ("dialog-state", BOX, 1028), ("dialog-state", BOX, 1029)),
         "110 60 enabled checked enabled checked"),
        ("expect", "the sheet takes no input meanwhile", ("window-state", SHEET), "disabled"),
        ("expect", "the password edit is masked", ("dialog-style", BOX, 1002), bits(0x20)),
        ("drive", "dialog-set", BOX, 1027, "Почта"),
        ("drive", "dialog-set", BOX, 1000, "{POP3_HOST}"),
        ("drive", "dialog-set", BOX, 1001, "{POP3_USER}"),
        ("drive", "dialog-set", BOX, 1002, "{POP3_PASS}"),
        ("drive", "dialog-choose", BOX, 1017, 2),
        ("expect", "SSL/TLS moves the port to 995", ("dialog-get", BOX, 1016), "995"),
        ("drive", "dialog-choose", BOX, 1017, 0),
        ("expect", "none moves it back to 110", ("dialog-get", BOX, 1016), "110"),
        ("drive", "dialog-set", BOX, 1014, "0"),
        ("drive", "close", BOX),
        ("expect", "an interval of 0 is refused with the standard message", ("message", "quillbox", 3000),
         "Введите целое число от 1 до 4294967."),
        ("drive", "dismiss", "quillbox"),
        ("drive", "sleep", 0.3),
        ("expect", "the dialog stays open", ("dialog-get", BOX, 1014), "0"),
        ("drive", "dialog-set", BOX, 1014, "30"),
        ("drive", "sleep", 0.5),
        ("shot", "mailbox-dialog"),
        ("drive", "close", BOX),
        ("drive", "wait-closed", BOX, 3000),
        ("expect", "the sheet takes input again", ("window-state", SHEET), "enabled"),
        ("expect", "the new mailbox is listed, no password shown", ("cells", 1023),
         "Дом | pop.home.example | ivan.h | да\nПочта | {POP3_HOST} | {POP3_USER} | да"),
        ("expect", "and chosen", ("state", 1025), "enabled"),
        ("drive", "click-row", 1023, 1, "double"),
        ("drive", "wait-window", BOX, 5000),
        ("expect", "a double click shows the mailbox", (("dialog-get", BOX, 1027), ("dialog-get", BOX, 1014)),
         "Почта 30"),
        ("drive", "dialog-set", BOX, 1027, "Работа"),
        ("drive", "dialog-click", BOX, 1029),  # "Пересылать новую почту" off
        ("drive", "close", BOX),
        ("drive", "wait-closed", BOX, 3000),
        ("drive", "click-row", 1023, 0),
        ("expect", "a click on a row enables Удалить", ("state", 1026), "enabled"),
        ("drive", "click", 1026),  # "Удалить"
        ("expect", "the first is gone, the second changed", ("cells", 1023), "Работа | {POP3_HOST} | {POP3_USER} | да"),
        ("expect", "nothing chosen now", (("state", 1025), ("state", 1026)), "disabled disabled"),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-mailboxes-changed"),
        ("drive", "press", "ok"),
        ("drive", "wait-closed", SHEET, 3000),
        ("drive", "sleep", 1),  # the sections are written once the sheet has gone
        ("expect", "the first mailbox's key and one more", ("sections",), "Mailbox2\nSetting"),
        ("expect", "the new mailbox in the key the removed one left", (("stored", "name", "Mailbox2"),
                                                                        ("stored", "server", "Mailbox2"),
                                                                        ("stored", "user", "Mailbox2")),
         "Работа {POP3_HOST} {POP3_USER}"),
        ("expect", "its port and interval", (("stored", "portPOP", "Mailbox2"), ("stored", "timeout", "Mailbox2")),
         "0x6e 0x7530"),
        ("expect", "checked, not forwarded", (("stored", "checked", "Mailbox2"), ("stored", "forwarded", "Mailbox2")),
         "0x1 0x0"),
        ("expect", "its password stored protected", ("stored", "pass", "Mailbox2"), containing("qbxdp1:")),
        ("expect", "not in the clear", ("stored", "pass", "Mailbox2"), not_containing("{POP3_PASS}")),
        ("expect", "the first mailbox kept", ("stored", "server"), "{POP3_HOST}"),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
        ("expect", "the process ended", ("exited", 10), "yes"),
    ],
    # The program speaks the user's language: Russian, as it always has, for a Russian
    # user interface; English for an English one, in the menu, the tooltip, the About
    # window, the journal and its viewer, every page of the settings sheet and the mailbox
    # dialog; and the setting "language" over the user's.
    "TheProgramInTheUsersLanguage": [
        ("drive", "profile", IDLE),
        ("drive", "start"),
        ("drive", "wait-tip", "Проверка почты (Писем нет) ", 15000),
        ("drive", "wait-hidden", 5000),
        ("drive", "open-menu-at", 640, 400, ENABLED_MENU),
        ("drive", "sleep", 0.3),
        ("expect", "a Russian user's menu is today's", ("menu-reads", RUSSIAN_MENU), RUSSIAN_MENU),
        ("drive", "click-at", 100, 100),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),

        ("drive", "profile", IDLE, {"Mailbox2": {"name": "Home", "server": "pop.home.example", "user": "ivan.h"}}),
        ("drive", "ui-locale", "en_US.UTF-8"),
        ("drive", "start"),
        ("drive", "wait-tip", "No new mail", 15000),
        ("drive", "wait-hidden", 5000),
        ("drive", "open-menu-at", 640, 400, ENABLED_MENU),
        ("drive", "sleep", 0.3),
        ("shot", "tray-menu-english"),
        ("expect", "an English user's menu is English", ("menu-reads", ENGLISH_MENU), ENGLISH_MENU),
        ("drive", "click-at", 100, 100),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 2),  # "About"
        ("drive", "wait-visible", 3000),
        ("expect", "the About window's link", ("main-text", 1010), "Get the source code"),
        ("expect", "and its close label", ("main-text", 1011), "Close"),
        ("drive", "sleep", 0.5),
        ("shot", "about-english"),
        ("drive", "mouse-click", 1011),  # "Close"
        ("drive", "wait-hidden", 3000),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 4),  # "Check mail"
        ("drive", "wait-tip", "4 new messages", 15000),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 3),  # "View log"
        ("drive", "wait-window", "Log", 5000),
        ("expect", "the journal is written in English", ("list-rows", "Log", 1013), containing(" 4 new messages\n")),
        ("drive", "sleep", 0.5),
        ("shot", "journal-english"),
        ("drive", "close", "Log"),
        ("drive", "wait-closed", "Log", 3000),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 5),  # "Settings"
        ("drive", "wait-window", "Settings", 5000),
        ("expect", "the tabs in English", ("tabs",), "Checking\nForwarding\nMore\nMailboxes"),
        ("expect", "and the sheet's buttons", ("buttons",), "1 shown Save\n2 shown Cancel\n12321 none\n9 none"),
        ("expect", "the choice of encryption", ("items", 1017), "None\nSTARTTLS\nSSL/TLS"),
        ("drive", "set", 1000, "pop.example.org"),  # not this machine: the password would go unencrypted
        ("expect", "the warning beside it", ("get", 1020), "The password goes unencrypted"),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-check-english"),
        ("drive", "page", 1),
        ("expect", "the page Пересылка in English", ("get", 1006), "Forward to:"),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-forwarding-english"),
        ("drive", "page", 2),
        ("expect", "the page Дополнительно in English", ("get", 1020), "Start at login"),
        ("expect", "the language choice", ("items", 1023), "System language\nРусский\nEnglish"),
        ("expect", "which shows the setting", ("get", 1023), "System language"),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-more-english"),
        ("drive", "page", 3),
        ("expect", "the page Ящики in English, its further mailbox listed", ("cells", 1023),
         "Home | pop.home.example | ivan.h | yes"),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-mailboxes-english"),
        ("drive", "click", 1024),  # "Add..."
        ("drive", "wait-window", "Mailbox", 5000),
        ("expect", "the mailbox dialog in English", ("dialog-get", "Mailbox", 1029), "Forward its new mail"),
        ("drive", "sleep", 0.5),
        ("shot", "mailbox-dialog-english"),
        ("drive", "dialog-click", "Mailbox", 2),  # "Cancel"
        ("drive", "wait-closed", "Mailbox", 3000),
        ("drive", "press", "cancel"),
        ("drive", "wait-closed", "Settings", 3000),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Exit"
        ("drive", "wait-gone", 5000),

        # Russian chosen in the settings: Russian for the English user too.
        ("drive", "profile", {**IDLE, "language": 1}),
        ("drive", "start"),
        ("drive", "wait-tip", "Проверка почты (Писем нет) ", 15000),
        ("drive", "wait-hidden", 5000),
        ("drive", "open-menu-at", 640, 400, ENABLED_MENU),
        ("drive", "sleep", 0.3),
        ("expect", "the setting wins over the user's language", ("menu-reads", RUSSIAN_MENU), RUSSIAN_MENU),
        ("drive", "click-at", 100, 100),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
        ("expect", "the process ended", ("exited", 10), "yes"),
    ],
    # New mail told in the tray's balloon; a server that cannot be reached: the error
    # balloon and the error line in the tooltip.
    "NotificationsAndTheErrorState": [
        ("drive", "profile", TELLING),
        ("drive", "start"),
        ("drive", "wait-tip", NEW_MAIL, 15000),
        # Wine's tray gives the balloon's text away, but not its title and icon.
        ("expect", "the new mail is told in a balloon", ("wait-balloon", 10000), ending("|" + NEW_MAIL)),
        ("shot", "balloon"),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
        ("drive", "profile", CLOSED),
        ("drive", "start"),
        ("drive", "wait-tip", "Нет связи с сервером 127.0.0.1", 15000),
        ("expect", "the error is told in a balloon", ("wait-balloon", 10000), ending("|Нет связи с сервером 127.0.0.1")),
        ("shot", "error-balloon"),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
    ],
    # A check waits on a server that took the connection and says nothing: the tray menu
    # opens at once all the same, and Выход ends the program at once, the check with it.
    "TheTrayStaysFreeWhileAServerIsSilent": [
        ("drive", "profile", SILENT),
        ("drive", "start"),
        ("drive", "wait-hidden", 5000),
        ("drive", "sleep", 2.5),  # the first check, one interval after the start, is waiting
        ("expect", "a check is waiting on the silent server", ("silent-connections",), above(0)),
        ("drive", "open-menu", ENABLED_MENU, 1000),
        ("shot", "silent-menu"),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 2000),
        ("expect", "the process ended", ("exited", 2), "yes"),
    ],
    # A second start for the same user says so and ends, and the first, which goes on,
    # brings its settings sheet up in front; a start while the sheet shows brings that one
    # to the front again instead of opening another.
    "ASecondStartBringsUpTheFirstsSettings": [
        ("drive", "profile", MAILBOX),
        ("drive", "start"),
        ("drive", "wait-tip", NEW_MAIL, 15000),
        ("drive", "wait-hidden", 5000),
        ("drive", "start-second"),
        ("expect", "the second start says so", ("message", "Quillbox", 15000), "Quillbox уже запущен."),
        ("shot", "second-start"),
        ("drive", "dismiss", "Quillbox"),
        ("expect", "the second start ended", ("second-exited", 10), "yes"),
        ("expect", "the first goes on", ("exited", 0.5), "no"),
        ("drive", "wait-window", SHEET, 10000),
        ("expect", "with its settings sheet in front", ("foreground",), SHEET),
        ("shot", "second-start-settings"),
        # The About window in front of it (through the tray menu, which the sheet leaves free).
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 2),  # "О программе"
        ("drive", "wait-visible", 5000),
        ("expect", "the About window in front", ("foreground",), "Quillbox 2.0"),
        ("drive", "start-second"),
        ("expect", "the third start says so", ("message", "Quillbox", 15000), "Quillbox уже запущен."),
        ("drive", "dismiss", "Quillbox"),
        ("expect", "the third start ended", ("second-exited", 10), "yes"),
        ("drive", "sleep", 0.5),  # the request answered
        ("expect", "still the one sheet", ("dialogs", SHEET), "1"),
        ("expect", "in front again", ("foreground",), SHEET),
        ("drive", "press", "cancel"),
        ("drive", "wait-closed", SHEET, 5000),
        ("drive", "wait-tip", NEW_MAIL, 5000),
        ("drive", "mouse-click", 1011),  # "Закрыть": the About window hides
        ("drive", "wait-hidden", 5000),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
        ("expect", "the process ended", ("exited", 10), "yes"),
    ],
    # The tray: new mail found, the icon brought back after the shell forgets it, the menu,
    # the About window's colours and its picture under the mouse, and Выход.
    "WindowsProgramThroughItsTray": [
        ("drive", "profile", MAILBOX),
        ("drive", "start"),
        # The first check comes one interval after the start, when the window has long hidden itself.
        ("drive", "wait-tip", NEW_MAIL, 15000),
        ("drive", "wait-hidden", 5000),
        ("expect", "the journal file is open", ("file", r"c:\quillbox.log"), "present"),
        ("expect", "the program is DPI aware per monitor, as its manifest says", ("dpi-awareness",), "per monitor"),
        # A restarted shell has lost every icon: the program adds its own again, as it stands.
        ("drive", "tray-shows-new-mail"),
        ("drive", "tray-forget"),
        ("drive", "sleep", 1.5),  # a check tick passes: it only modifies the icon, which brings nothing back
        ("drive", "tray-shows-new-mail", "no"),
        ("drive", "announce-taskbar"),
        ("drive", "tray-shows-new-mail"),
        ("drive", "wait-tip", NEW_MAIL, 5000),
        ("drive", "open-menu", ENABLED_MENU),
        ("shot", "tray-menu"),
        ("drive", "choose-from-bottom", 2),  # "О программе"
        ("drive", "wait-visible", 3000),
        ("drive", "sleep", 0.5),
        ("shot", "about"),
        ("expect", "the window's gradient, row by row", ("gradient",), containing(" 0 differ")),
        ("expect", "Закрыть is white on pure blue", ("pixel", 1011, -30, -10),
         colour("pure blue", lambda r, g, b: r == 0 and g == 0 and b == 255)),
        ("expect", "the picture shows its blue field", ("pixel", 1004, 0, -22),
         colour("blue", lambda r, g, b: r == 0 and b > 100)),
        # The picture takes the mouse capture on a move over it and shows its hot bitmap;
        # the next move, here one off the picture onto the gradient below it, gives the
        # normal one back. (Under Wine's virtual desktop a window of ours keeps the capture
        # only while the pointer is over a window of this program, so the move stays
        # inside the About window.)
        ("drive", "mouse-to", 1004, 0, 0),
        ("drive", "sleep", 0.5),
        ("expect", "under the mouse the picture lights up", ("pixel", 1004, 0, -22),
         colour("red above 200", lambda r, g, b: r > 200)),
        ("shot", "about-hover"),
        ("drive", "mouse-to", 1004, 0, 70),
        ("drive", "sleep", 0.5),
        ("expect", "the first move off the picture brings its normal face back", ("pixel", 1004, 0, -22),
         colour("blue", lambda r, g, b: r == 0 and b > 100)),
        ("drive", "mouse-click", 1011),  # "Закрыть"
        ("drive", "wait-hidden", 3000),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
        ("expect", "the process ended", ("exited", 10), "yes"),
        ("expect", "the journal file is gone", ("file", r"c:\quillbox.log"), "absent"),
    ],
    # No password and the journal off: the check gate holds, the menu grays what needs a
    # password.
    "WindowsProgramWithoutPassword": [
        ("drive", "profile", {**{k: v for k, v in MAILBOX.items() if k != "pass"}, "writelog": 0}),
        ("drive", "start"),
        ("drive", "wait-tip", "Проверка почты (Писем нет)", 15000),
        ("drive", "sleep", 1.5),  # a tick of the check timer passes: the gate keeps it from checking
        ("drive", "wait-hidden", 5000),
        ("drive", "open-menu", "NGGSNSN"),
        ("shot", "tray-menu-grayed"),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
        ("expect", "the process ended", ("exited", 10), "yes"),
    ],
    # The journal viewer after the first check, then the settings sheet changed on every
    # page and saved (SSL/TLS on both connections, the SMTP login typed, start at login
    # set): what the registry and the journal files hold, and what the sheet shows again;
    # then start at login as the Task Manager turned it off. Both windows open centred.
    "SettingsSheetAndJournalViewer": [
        ("drive", "profile", MAILBOX),
        ("drive", "start"),
        ("drive", "wait-tip", NEW_MAIL, 15000),
        ("drive", "wait-hidden", 5000),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 3),  # "Смотреть журнал"
        ("drive", "wait-window", VIEWER, 5000),
        ("drive", "sleep", 0.5),
        ("shot", "journal-viewer"),
        ("expect", "the viewer opens in the middle of the work area", ("placement", VIEWER), "centred"),
        ("expect", "the list shows the journal's lines from disk", ("list-rows", VIEWER, 1013),
         answer_of("file-rows", r"c:\quillbox.log")),
        ("expect", "the first check wrote its report", ("list-rows", VIEWER, 1013), containing(NEW_MAIL)),
        ("expect", "the report block ends in an empty row", ("list-rows", VIEWER, 1013), last_line("|")),
        ("expect", "full-row selection, light green, one 800-pixel column", ("list-look", VIEWER, 1013),
         containing("listex 00000020 bk BEE1A0 textbk BEE1A0 width0 800")),
        ("expect", "report view, single selection, no column header", ("list-look", VIEWER, 1013),
         style_bits(0x4007, 0x4005)),
        ("drive", "close", VIEWER),
        ("drive", "wait-closed", VIEWER, 3000),

        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 5),  # "Настройки"
        ("drive", "wait-window", SHEET, 5000),
        ("expect", "the sheet opens in the middle of the work area", ("placement", SHEET), "centred"),
        ("expect", "the tabs show the pages' captions", ("tabs",), "Проверка\nПересылка\nДополнительно\nЯщики"),
        ("expect", "Сохранить and Отмена, no Apply, no Help", ("buttons",),
         "1 shown Сохранить\n2 shown Отмена\n12321 none\n9 none"),
        ("expect", "the first page shows first", ("current",), "0"),
        ("expect", "the interval shows in seconds", ("get", 1014), "1"),
        ("expect", "the password edit is masked", ("style", 1002), bits(0x20)),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-check"),
        ("drive", "set", 1014, "0"),
        ("drive", "press", "ok"),
        ("expect", "an interval of 0 is refused with the standard message", ("message", "quillbox", 3000),
         "Введите целое число от 1 до 4294967."),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-refused"),
        ("drive", "dismiss", "quillbox"),
        ("drive", "sleep", 0.5),
        ("expect", "the sheet stays open on its first page", ("current",), "0"),
        ("drive", "set", 1014, "30"),
        # Beside "Шифрование:", the warning while "Нет" is chosen for a server that is not the loopback.
        ("expect", "no warning for the loopback server", ("get", 1020), ""),
        ("drive", "set", 1000, "pop.example.org"),
        ("expect", "a plain choice for a server elsewhere warns beside it", ("get", 1020),
         "Пароль пойдёт по сети незашифрованным"),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-check-plain"),
        ("drive", "set", 1000, "{POP3_HOST}"),
        ("expect", "the warning goes with the loopback server", ("get", 1020), ""),
        # "Шифрование:": the standard port follows the chosen encryption, and only that port.
        ("expect", "the encryption choice offers its three items", ("items", 1017), "Нет\nSTARTTLS\nSSL/TLS"),
        ("expect", "no encryption as stored by default", ("get", 1017), "Нет"),
        ("drive", "set", 1016, "110"),
        ("drive", "choose", 1017, 2),
        ("expect", "SSL/TLS moves port 110 to 995", ("get", 1016), "995"),
        ("drive", "choose", 1017, 1),
        ("expect", "STARTTLS moves port 995 back to 110", ("get", 1016), "110"),
        ("drive", "down", 1017),
        ("expect", "the Down key chooses SSL/TLS, and the port follows", (("get", 1017), ("get", 1016)), "SSL/TLS 995"),
        ("drive", "set", 1018, "AB:CD"),
        ("drive", "drop", 1017, "open"),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-check-tls"),
        ("drive", "drop", 1017, "closed"),
        ("expect", "SSL/TLS chosen", ("get", 1017), "SSL/TLS"),
        # "Вход:": the password's edit, or what an OAuth2 way of signing in needs.
        ("expect", "the sign-in choice offers its five ways", ("items", 1021),
         "Пароль\nOAuth2: команда\nOAuth2: Google\nOAuth2: Microsoft 365\nOAuth2: другой провайдер"),
        ("expect", "the password's way takes the password alone",
         (("state", 1002), ("state", 1023), ("state", 1024), ("state", 1022)), "enabled disabled disabled disabled"),
        ("drive", "choose", 1021, 1),
        ("expect", "a token command takes the command alone", (("state", 1002), ("state", 1023), ("state", 1022)),
         "disabled enabled disabled"),
        ("drive", "choose", 1021, 3),
        ("expect", "Microsoft 365 takes a client id and signs in",
         (("state", 1023), ("state", 1024), ("state", 1025), ("state", 1026), ("state", 1022)),
         "disabled enabled disabled disabled enabled"),
        ("drive", "set", 1024, "00000000-0000-0000-0000-000000000000"),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-check-oauth"),
        ("drive", "set", 1024, ""),
        ("drive", "choose", 1021, 0),
        ("expect", "the password again", ("state", 1002), "enabled"),

        ("drive", "page", 1),
        ("drive", "set", 1003, "127.0.0.1"),
        ("drive", "set", 1004, "-1"),
        ("expect", "the forwarding address starts disabled", ("state", 1007), "disabled"),
        ("drive", "click", 1006),
        ("expect", "its check box enables the forwarding address", ("state", 1007), "enabled"),
        ("drive", "set", 1007, "boss@example.test"),
        ("drive", "click", 1009),
        ("drive", "set", 1008, "pager@example.test"),
        ("drive", "set", 1015, "5551234"),
        ("expect", "forwarding enables the encryption and the login", (("state", 1016), ("state", 1018)),
         "enabled enabled"),
        ("drive", "set", 1004, "587"),
        ("drive", "choose", 1016, 2),
        ("expect", "SSL/TLS moves port 587 to 465", ("get", 1004), "465"),
        ("drive", "choose", 1016, 0),
        ("expect", "no encryption moves port 465 to 25", ("get", 1004), "25"),
        ("drive", "choose", 1016, 2),
        ("expect", "SSL/TLS moves port 25 to 465", ("get", 1004), "465"),
        ("drive", "set", 1004, "-1"),
        ("drive", "choose", 1016, 2),
        ("expect", "a port of the user's own stays", ("get", 1004), "-1"),
        ("drive", "set", 1017, "ivan@example.test"),
        ("drive", "set", 1018, "smtp-secret"),
        ("expect", "the SMTP password edit is masked", ("style", 1018), bits(0x20)),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-forwarding"),

        ("drive", "page", 2),
        ("drive", "set", 1003, r"c:\ding.wav"),
        ("drive", "set", 1001, r"c:\mail.exe"),
        ("drive", "set", 1010, r"c:\new.exe"),
        ("drive", "set", 1005, r"c:\quillbox2.log"),
        ("expect", "no Run value yet", ("registry", RUN, "Quillbox"), "absent"),
        ("expect", "start at login shows clear with no Run value", ("state", 1020), "enabled"),
        ("drive", "click", 1020),
        ("expect", "start at login set", ("state", 1020), "enabled checked"),
        # "Exe - файл ..." for the click program: the chosen file lands in its edit alone.
        ("drive", "click", 1004),
        ("drive", "sleep", 0.5),
        ("shot", "file-dialog"),
        ("drive", "choose-file", r"c:\windows\notepad.exe", 5000),
        ("drive", "sleep", 0.3),
        ("expect", "the chosen program replaces the typed one", ("get", 1001), ignoring_case(r"c:\windows\notepad.exe")),
        ("expect", "the typed sound file is kept", ("get", 1003), r"c:\ding.wav"),
        ("expect", "the typed journal path is kept", ("get", 1005), r"c:\quillbox2.log"),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-more"),
        ("drive", "press", "ok"),
        ("drive", "wait-closed", SHEET, 3000),
        # Saved, then the journal moved: the new one opens last.
        ("drive", "wait-file", r"c:\quillbox2.log", 3000),

        ("expect", "timeout stored in milliseconds", ("stored", "timeout"), "0x7530"),
        ("expect", "SMTP port -1 stored as 65535", ("stored", "portSmtp"), "0xffff"),
        ("expect", "SMTP server stored", ("stored", "serverSmtp"), "127.0.0.1"),
        ("expect", "forwarding on", ("stored", "forward"), "0x1"),
        ("expect", "forwarding address stored", ("stored", "forward address"), "boss@example.test"),
        ("expect", "pager on", ("stored", "pager"), "0x1"),
        ("expect", "pager address stored", ("stored", "pager address"), "pager@example.test"),
        ("expect", "pager number stored", ("stored", "pagerid"), "5551234"),
        ("expect", "sound stored", ("stored", "sound"), r"c:\ding.wav"),
        ("expect", "click program stored", ("stored", "command"), ignoring_case(r"c:\windows\notepad.exe")),
        ("expect", "new-mail program stored", ("stored", "shedprog"), r"c:\new.exe"),
        ("expect", "journal path stored", ("stored", "log-file"), r"c:\quillbox2.log"),
        ("expect", "the server kept", ("stored", "server"), "{POP3_HOST}"),
        ("expect", "the password stored protected", ("stored", "pass"), containing("qbxdp1:")),
        ("expect", "the password not in the clear", ("stored", "pass"), not_containing("{POP3_PASS}")),
        ("expect", "POP3 over SSL/TLS stored", ("stored", "securityPOP"), "0x2"),
        ("expect", "the POP3 port followed it", ("stored", "portPOP"), "0x3e3"),
        ("expect", "the POP3 fingerprint stored", ("stored", "fingerprintPOP"), "AB:CD"),
        ("expect", "SMTP over SSL/TLS stored", ("stored", "securitySmtp"), "0x2"),
        ("expect", "the SMTP user stored", ("stored", "userSmtp"), "ivan@example.test"),
        ("expect", "the SMTP password stored protected", ("stored", "passSmtp"), containing("qbxdp1:")),
        ("expect", "the SMTP password not in the clear", ("stored", "passSmtp"), not_containing("smtp-secret")),
        ("expect", "the old journal is deleted", ("file", r"c:\quillbox.log"), "absent"),
        ("expect", "the new journal is open", ("file", r"c:\quillbox2.log"), "present"),
        ("expect", "start at login wrote the quoted program path", ("registry", RUN, "Quillbox"), QUOTED_PROGRAM),

        # The sheet shows what was saved.
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 5),
        ("drive", "wait-window", SHEET, 5000),
        ("expect", "the interval shows 30 s", ("get", 1014), "30"),
        ("expect", "SSL/TLS shows for POP3", (("get", 1017), ("get", 1016)), "SSL/TLS 995"),
        ("drive", "page", 1),
        ("expect", "SMTP port 65535 shows as -1", ("get", 1004), "-1"),
        ("expect", "SSL/TLS and the login show for SMTP", (("get", 1016), ("get", 1017), ("get", 1018)),
         "SSL/TLS ivan@example.test smtp-secret"),
        ("expect", "the pager address is enabled", ("state", 1008), "enabled"),
        ("drive", "page", 2),
        ("expect", "the journal path shows", ("get", 1005), r"c:\quillbox2.log"),
        ("expect", "start at login shows set", ("state", 1020), "enabled checked"),
        ("drive", "press", "cancel"),
        ("drive", "wait-closed", SHEET, 3000),

        # Start at login turned off in the Task Manager: the box shows what the desktop does.
        ("drive", "registry-set", APPROVED, "Quillbox", "binary", TURNED_OFF),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 5),
        ("drive", "wait-window", SHEET, 5000),
        ("drive", "page", 2),
        ("expect", "the box shows what the Task Manager set", ("state", 1020), "enabled"),
        ("drive", "sleep", 0.5),
        ("shot", "sheet-more-startup-off"),
        ("drive", "press", "cancel"),
        ("drive", "wait-closed", SHEET, 3000),
        ("drive", "open-menu", ENABLED_MENU),
        ("drive", "choose-from-bottom", 1),  # "Выход"
        ("drive", "wait-gone", 5000),
        ("expect", "the process ended", ("exited", 10), "yes"),
        ("expect", "the journal is deleted at exit", ("file", r"c:\quillbox2.log"), "absent"),
    ],
}

if __name__ == "__main__":
    main(SCENARIOS, WineDriver, sys.argv)
