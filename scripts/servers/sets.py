"""The sets of test servers the tests use, each started under a root folder (mode 0755:
the mail processes run as nobody) and described to the tests by variables named
QUILLBOX_TEST_<SET>_...:

pop3  Dovecot on 127.0.0.1 (ROOT/dovecot); user "test", password "secret", whose
      mailbox holds a short message, one whose lines begin with dots, one of about 1 MB
      and a header-only one; users "zoe", password "pässwörd", and "pavel", password
      "пароль", each holding the same (..._LATIN_USER, _CYRILLIC_USER and their _PASS).
      Tests may add users of their own to its users file.
smtp  Postfix on 127.0.0.1 (ROOT/postfix), delivering mail for @mail.test into
      QUILLBOX_TEST_SMTP_MAILDIR/catchall/Maildir.
tls   under ROOT/tls, with the certificates of certs.py:
      Dovecot POP3, user "test", password "secret", two short messages, each instance on
      ports of its own (the good one has the pop3 set's "zoe" and "pavel" too):
        good       ssl = yes on 127.0.0.1 and ::1: a plain port that offers STLS and an
                   implicit-TLS port; its auth socket checks Postfix's SMTP logins
        required   ssl = required on 127.0.0.2 (a client from 127.0.0.1 is not "local"
                   there, so USER and PASS are refused until STLS)
        plain      ssl = no: STLS is refused
        expired, wrongname, selfsigned, otherca: implicit TLS with a bad certificate
        chained    implicit TLS, a leaf of an intermediate CA sent with the intermediate
        unchained  the same leaf sent alone: no client can tie it to the test CA
      Postfix SMTP on 127.0.0.1 and ::1, logins (PLAIN, LOGIN) through Dovecot, relaying
      for clients that logged in:
        starttls   STARTTLS offered, AUTH only inside it
        required   STARTTLS required before MAIL or AUTH
        plain      no TLS (STARTTLS refused), AUTH over plain text
        smtps      implicit TLS (wrapper mode), like 465
        expired, wrongname, selfsigned: implicit TLS with a bad certificate
        loginonly  like starttls, AUTH offers LOGIN alone
      openssl s_server on 127.0.0.1 speaking TLS 1.1 at most (the good certificate):
        oldtls     a server too old for the clients
imap  Dovecot IMAP on 127.0.0.1 (ROOT/imap), ssl = yes with a certificate of a test CA of
      its own: a plain port that offers STARTTLS and an implicit-TLS port; IDLE says
      "* OK Still here" every QUILLBOX_TEST_IMAP_IDLE_NOTIFY_SECONDS. User "test",
      password "secret", holds a few messages in INBOX and one in the folder "Work"; a
      user with a name and password in UTF-8 holds one. Any user whose name begins with
      QUILLBOX_TEST_IMAP_SCRATCH_PREFIX logs in with QUILLBOX_TEST_IMAP_SCRATCH_PASS and
      has an empty mailbox of its own: a test that changes a mailbox (delivers, deletes a
      folder, kicks its user) takes such a user of its own, so tests running at the same
      time never meet. LMTP on QUILLBOX_TEST_IMAP_LMTP_PORT delivers to USER (INBOX) or
      USER+FOLDER; the doveadm HTTP API on QUILLBOX_TEST_IMAP_ADMIN_PORT (key
      QUILLBOX_TEST_IMAP_ADMIN_KEY) reads flags, kicks users, deletes and makes folders
      (tests/servers/ImapServer.h does all that for the C++ tests).
oauth Dovecot POP3 and IMAP on 127.0.0.1 (ROOT/oauth/dovecot, plain text: the loopback is
      where a sign-in may go unencrypted) whose users log in with a password (user "test",
      password "secret") or with an OAuth2 access token: an HS256 JWT signed with the key
      whose Base64 is QUILLBOX_TEST_OAUTH_KEY, with claims "sub" (the user) and "exp"
      (XOAUTH2 and OAUTHBEARER; tests/servers/Jwt.h makes them). Postfix SMTP on 127.0.0.1
      (ROOT/oauth/postfix) checks its logins, passwords and tokens alike, through that
      Dovecot, and delivers mail for @mail.test into QUILLBOX_TEST_OAUTH_SMTP_MAILDIR.
"""
import base64
import os
import secrets
import shutil
import socket
from pathlib import Path

from . import certs, dovecot, postfix, process, scripted

PLAIN_MESSAGES = [
    "From: Sender <sender@mail.test>\nTo: test@mail.test\nSubject: short\nDate: Mon, 21 Dec 2026 10:00:00 +0000\n\n"
    "A short message.\n",
    "From: Sender <sender@mail.test>\nTo: test@mail.test\nSubject: dots\n\n.\n..\n.leading dot\n...three\n"
    "middle . dot\n.\n",
    "From: Sender <sender@mail.test>\nTo: test@mail.test\nSubject: large\n\n" + "".join(
        f"{'.' if i % 50 == 0 else ''}{i:06d} the quick brown fox jumps over the lazy dog, line of a large message\n"
        for i in range(14000)),
    "From: Sender <sender@mail.test>\nTo: test@mail.test\nSubject: headers only\n",
]

# Users whose passwords are not ASCII, as (variable part, user, password): the client
# sends them in UTF-8.
UNICODE_USERS = [("LATIN", "zoe", "pässwörd"), ("CYRILLIC", "pavel", "пароль")]


def unicode_user_variables(prefix):
    return {f"{prefix}{part}_{what}": value for part, user, password in UNICODE_USERS
            for what, value in (("USER", user), ("PASS", password))}


def users_with_unicode_passwords():
    return {"test": "secret", **{user: password for _, user, password in UNICODE_USERS}}


TLS_MESSAGES = [
    "From: Sender <sender@mail.test>\nTo: test@mail.test\nSubject: over TLS\n\nThe first message.\n",
    "From: Sender <sender@mail.test>\nTo: test@mail.test\nSubject: dots\n\n.leading dot\nThe second message.\n",
]


def _ipv6_loopback():
    try:
        with socket.socket(socket.AF_INET6) as s:
            s.bind(("::1", 0))
        return True
    except OSError:
        return False


class ServerSet:
    name = ""
    programs = ()

    def __init__(self, root, ports):
        self.root = Path(root)
        self.ports = ports

    def why_not(self):
        """Why this set cannot run on this machine, or None."""
        if os.geteuid() != 0:
            return "the test servers need root: their mail processes run as nobody"
        for program in self.programs:
            if shutil.which(program) is None and not Path("/usr/sbin", program).exists():
                return f"{program} is not installed (scripts/install-deps.sh)"
        return None

    def take_ports(self, count, addresses=("127.0.0.1",)):
        return self.ports.take(f"{self.name} {self.root}", count, addresses)

    def release_ports(self):
        self.ports.release(f"{self.name} {self.root}")


class Pop3(ServerSet):
    name = "pop3"
    programs = ("dovecot",)

    def server(self, port=0):
        users = users_with_unicode_passwords()
        return dovecot.Dovecot(self.root / "dovecot", pop3_port=port, users=users, filled=tuple(users))

    def start(self):
        (port,) = self.take_ports(1)
        server = self.server(port)
        server.start(PLAIN_MESSAGES)
        process.wait_listening(server.targets())
        return {
            "QUILLBOX_TEST_POP3_HOST": "127.0.0.1",
            "QUILLBOX_TEST_POP3_PORT": port,
            "QUILLBOX_TEST_POP3_USER": "test",
            "QUILLBOX_TEST_POP3_PASS": "secret",
            "QUILLBOX_TEST_POP3_MAILDIR": server.maildir(),
            **unicode_user_variables("QUILLBOX_TEST_POP3_"),
        }

    def stop(self):
        self.server().stop()
        self.release_ports()


class Smtp(ServerSet):
    name = "smtp"
    programs = ("postfix",)

    def server(self, port=0):
        return postfix.Postfix(self.root / "postfix", [postfix.Smtpd(port)])

    def start(self):
        (port,) = self.take_ports(1)
        server = self.server(port)
        server.start()
        process.wait_listening(server.targets())
        return {
            "QUILLBOX_TEST_SMTP_HOST": "127.0.0.1",
            "QUILLBOX_TEST_SMTP_PORT": port,
            "QUILLBOX_TEST_SMTP_MAILDIR": server.mail,
        }

    def stop(self):
        self.server().stop()
        self.release_ports()


class Tls(ServerSet):
    name = "tls"
    programs = ("dovecot", "postfix", "openssl")
    SMTPDS = ("starttls", "required", "plain", "smtps", "expired", "loginonly", "wrongname", "selfsigned")
    PORTS = ("good", "goods", "required", "plain", "expired", "wrongname", "selfsigned", "otherca", "chained",
             "unchained", *(f"smtp-{name}" for name in SMTPDS), "oldtls")

    def why_not(self):
        return super().why_not() or (None if _ipv6_loopback() else "this machine has no IPv6 loopback (::1)")

    @property
    def base(self):
        return self.root / "tls"

    def dovecots(self, cert, ports):
        def port(name):
            return ports.get(name, 0)

        good = dict(ssl="yes", cert=cert["good"])
        variants = {
            "good": dict(good, listen="127.0.0.1, ::1", pop3_port=port("good"), pop3s_port=port("goods"),
                         auth_for_postfix=True, users=users_with_unicode_passwords()),
            "required": dict(good, ssl="required", listen="127.0.0.2", pop3_port=port("required")),
            "plain": dict(good, ssl="no", pop3_port=port("plain")),
            **{name: dict(ssl="yes", cert=cert[name], pop3s_port=port(name))
               for name in ("expired", "wrongname", "selfsigned", "otherca", "chained", "unchained")},
        }
        return {name: dovecot.Dovecot(self.base / f"dovecot-{name}", **options) for name, options in variants.items()}

    def postfix(self, cert, ports):
        def wrapped(name):  # implicit TLS with certificate NAME
            return {"smtpd_tls_wrappermode": "yes", "smtpd_tls_chain_files": f"{cert[name]}.key,{cert[name]}.crt"}

        options = {  # what makes each smtpd service differ from the STARTTLS one
            "starttls": {},
            "required": {"smtpd_tls_security_level": "encrypt"},
            "plain": {"smtpd_tls_security_level": "none", "smtpd_tls_auth_only": "no"},
            "smtps": {"smtpd_tls_wrappermode": "yes"},
            "expired": wrapped("expired"),
            "loginonly": {"smtpd_sasl_mechanism_filter": "login"},
            "wrongname": wrapped("wrongname"),
            "selfsigned": wrapped("selfsigned"),
        }
        services = [postfix.Smtpd(ports.get(f"smtp-{name}", 0), options[name]) for name in self.SMTPDS]
        return postfix.Postfix(self.base / "postfix", services, log_dir=self.base / "log", ipv6=True,
                               cert=cert["good"], sasl_path=self.base / "dovecot-good" / "run" / "auth-postfix")

    def start(self):
        ports = dict(zip(self.PORTS, self.take_ports(len(self.PORTS), ("127.0.0.1", "::1", "127.0.0.2"))))
        shutil.rmtree(self.base, ignore_errors=True)
        (self.base / "log").mkdir(parents=True)
        process.chmod_searchable(self.base)
        cert = certs.Certificates(self.base / "certs").make(self.base / "log" / "certs.log")
        dovecots = self.dovecots(cert, ports)
        for server in dovecots.values():
            server.start(TLS_MESSAGES)
        # Postfix checks logins through the good instance's auth socket.
        process.wait_listening(dovecots["good"].targets()[:1])
        smtp = self.postfix(cert, ports)
        smtp.start()
        old = scripted.OldTlsServer(self.base, ports["oldtls"], cert["good"])
        old.start()
        process.wait_listening([t for server in [*dovecots.values(), smtp, old] for t in server.targets()])
        v = {
            "CA": cert.folder / "ca.crt",
            "FINGERPRINT_GOOD": cert.fingerprint("good"),
            "FINGERPRINT_SELFSIGNED": cert.fingerprint("selfsigned"),
            "USER": "test",
            "PASS": "secret",
            "POP3_MAILDIR": dovecots["good"].maildir(),
            "POP3_STLS_PORT": ports["good"],
            "POP3S_PORT": ports["goods"],
            "POP3_REQUIRED_HOST": "127.0.0.2",
            "POP3_REQUIRED_PORT": ports["required"],
            "POP3_PLAIN_PORT": ports["plain"],
            **{f"POP3S_{name.upper()}_PORT": ports[name]
               for name in ("expired", "wrongname", "selfsigned", "otherca", "chained", "unchained")},
            "SMTP_STARTTLS_PORT": ports["smtp-starttls"],
            "SMTP_REQUIRED_PORT": ports["smtp-required"],
            "SMTP_PLAIN_PORT": ports["smtp-plain"],
            "SMTPS_PORT": ports["smtp-smtps"],
            "SMTPS_EXPIRED_PORT": ports["smtp-expired"],
            "SMTP_LOGINONLY_PORT": ports["smtp-loginonly"],
            "SMTPS_WRONGNAME_PORT": ports["smtp-wrongname"],
            "SMTPS_SELFSIGNED_PORT": ports["smtp-selfsigned"],
            "OLD_PORT": ports["oldtls"],
            "SMTP_MAILDIR": smtp.mail / "catchall" / "Maildir",
            **unicode_user_variables(""),
        }
        return {f"QUILLBOX_TEST_TLS_{name}": value for name, value in v.items()}

    def stop(self):
        cert = certs.Certificates(self.base / "certs")
        scripted.OldTlsServer(self.base, 0, cert["good"]).stop()
        # Postfix first: its smtpd hold Dovecot's auth socket.
        self.postfix(cert, {}).stop()
        dovecot.stop_all([server.folder for server in self.dovecots(cert, {}).values()])
        self.release_ports()


IMAP_MESSAGES = [
    "From: Sender <sender@mail.test>\nTo: test@mail.test\nSubject: short\nDate: Mon, 21 Dec 2026 10:00:00 +0000\n\n"
    "A short message.\n",
    "From: Sender <sender@mail.test>\nTo: test@mail.test\nSubject: dots\n\n.\n..\n.leading dot\n{5}\n)\n",
    "From: =?UTF-8?B?0JDQu9C40YHQsA==?= <alice@mail.test>\nTo: test@mail.test\n"
    "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=\n\n\u041f\u0440\u0438\u0432\u0435\u0442.\n",
    "From: Sender <sender@mail.test>\nTo: test@mail.test\nSubject: headers only\n",
]
IMAP_FOLDER_MESSAGES = {
    "Work": ["From: Boss <boss@mail.test>\nTo: test@mail.test\nSubject: in a folder\n\nFiled under Work.\n"],
}
UTF8_USER = "\u0442\u0435\u0441\u0442"          # тест
UTF8_PASS = "\u043f\u0430\u0440\u043e\u043b\u044c"  # пароль
SCRATCH_PREFIX = "box-"


class Imap(ServerSet):
    name = "imap"
    programs = ("dovecot", "openssl")
    PORTS = ("imap", "imaps", "lmtp", "admin")

    def why_not(self):
        why = super().why_not()
        if why is None:
            for part in ("imap", "lmtp"):
                if not Path("/usr/lib/dovecot", part).exists():
                    return f"Dovecot's {part} server is not installed (scripts/install-deps.sh)"
        return why

    @property
    def base(self):
        return self.root / "imap"

    def server(self, ports=None, cert=None, key=""):
        ports = ports or {}
        return dovecot.Dovecot(self.base / "dovecot", ssl="yes", cert=cert, imap_port=ports.get("imap", 0),
                               imaps_port=ports.get("imaps", 0), lmtp_port=ports.get("lmtp", 0),
                               admin_port=ports.get("admin", 0), admin_key=key,
                               users={"test": "secret", UTF8_USER: UTF8_PASS}, scratch_users=SCRATCH_PREFIX + "*",
                               idle_notify="2 secs")

    def start(self):
        ports = dict(zip(self.PORTS, self.take_ports(len(self.PORTS))))
        shutil.rmtree(self.base, ignore_errors=True)
        (self.base / "log").mkdir(parents=True)
        process.chmod_searchable(self.base)
        cert = certs.Certificates(self.base / "certs").make(self.base / "log" / "certs.log", names=("good",))
        key = secrets.token_hex(16)
        server = self.server(ports, cert["good"], key)
        server.start(IMAP_MESSAGES, IMAP_FOLDER_MESSAGES)
        process.write_message(server.maildir(UTF8_USER) / "cur" / "1000000001.M1P1.quillbox:2,",
                              "From: Sender <sender@mail.test>\nSubject: for a user in UTF-8\n\nHello.\n")
        process.give_to_mail_user(server.maildir(UTF8_USER))
        process.wait_listening(server.targets())
        v = {
            "HOST": "127.0.0.1",
            "PORT": ports["imap"],
            "IMAPS_PORT": ports["imaps"],
            "LMTP_PORT": ports["lmtp"],
            "ADMIN_PORT": ports["admin"],
            "ADMIN_KEY": key,
            "CA": cert.folder / "ca.crt",
            "FINGERPRINT": cert.fingerprint("good"),
            "USER": "test",
            "PASS": "secret",
            "UTF8_USER": UTF8_USER,
            "UTF8_PASS": UTF8_PASS,
            "SCRATCH_PREFIX": SCRATCH_PREFIX,
            "SCRATCH_PASS": dovecot.SCRATCH_PASSWORD,
            "MAILDIR": server.maildir(),
            "MAIL": server.folder / "mail",
            "IDLE_NOTIFY_SECONDS": 2,
        }
        return {f"QUILLBOX_TEST_IMAP_{name}": value for name, value in v.items()}

    def stop(self):
        self.server().stop()
        self.release_ports()


class OAuth(ServerSet):
    name = "oauth"
    programs = ("dovecot", "postfix")
    PORTS = ("pop3", "imap", "smtp")

    def why_not(self):
        why = super().why_not()
        if why is None and not Path("/usr/lib/dovecot/imap").exists():
            return "Dovecot's imap server is not installed (scripts/install-deps.sh)"
        return why

    @property
    def base(self):
        return self.root / "oauth"

    def dovecot(self, ports=None, key=""):
        ports = ports or {}
        return dovecot.Dovecot(self.base / "dovecot", pop3_port=ports.get("pop3", 0), imap_port=ports.get("imap", 0),
                               auth_for_postfix=True, oauth2_key=key)

    def postfix(self, ports=None):
        ports = ports or {}
        return postfix.Postfix(self.base / "postfix", [postfix.Smtpd(ports.get("smtp", 0))],
                               sasl_path=self.base / "dovecot" / "run" / "auth-postfix")

    def start(self):
        ports = dict(zip(self.PORTS, self.take_ports(len(self.PORTS))))
        shutil.rmtree(self.base, ignore_errors=True)
        self.base.mkdir(parents=True)
        process.chmod_searchable(self.base)
        key = base64.b64encode(secrets.token_bytes(32)).decode()
        server = self.dovecot(ports, key)
        server.start(PLAIN_MESSAGES[:2])
        process.wait_listening(server.targets())
        smtp = self.postfix(ports)
        smtp.start()
        process.wait_listening(smtp.targets())
        v = {
            "HOST": "127.0.0.1",
            "POP3_PORT": ports["pop3"],
            "IMAP_PORT": ports["imap"],
            "SMTP_PORT": ports["smtp"],
            "USER": "test",
            "PASS": "secret",
            "KEY": key,
            "POP3_MAILDIR": server.maildir(),
            "SMTP_MAILDIR": smtp.mail / "catchall" / "Maildir",
        }
        return {f"QUILLBOX_TEST_OAUTH_{name}": value for name, value in v.items()}

    def stop(self):
        # Postfix first: its smtpd hold Dovecot's auth socket.
        self.postfix().stop()
        self.dovecot().stop()
        self.release_ports()


SETS = {s.name: s for s in (Pop3, Smtp, Tls, Imap, OAuth)}
