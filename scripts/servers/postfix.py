"""A private Postfix SMTP instance, all its state under one folder: etc/, spool/, data/ and
mail/. Mail for any address @mail.test is delivered into one maildir,
mail/catchall/Maildir/new, owned by nobody; each file's first lines name its recipient
("X-Original-To: ADDRESS"). Any other domain is refused at RCPT ("554 5.7.1 Relay access
denied") unless the client has logged in; nothing ever leaves the machine. One
description gives the plain server and the TLS one: its smtpd services (a port and the
options that make it differ), IPv6 or not, the certificate, and the Dovecot auth socket
that checks SMTP logins."""
import os
import shutil
from dataclasses import dataclass, field
from pathlib import Path

from . import process


@dataclass
class Smtpd:
    port: int
    options: dict = field(default_factory=dict)   # "-o NAME=VALUE" for this service alone


@dataclass
class Postfix:
    folder: Path
    services: list
    log_dir: Path = None          # folder/log unless given
    ipv6: bool = False
    cert: Path = None             # CERT.crt and CERT.key; TLS offered when given
    sasl_path: Path = None        # Dovecot's auth-postfix socket; logins when given

    def __post_init__(self):
        if self.log_dir is None:
            self.log_dir = self.folder / "log"

    @property
    def etc(self):
        return self.folder / "etc"

    @property
    def spool(self):
        return self.folder / "spool"

    @property
    def mail(self):
        return self.folder / "mail"

    def main_cf(self):
        f = self.folder
        tls = ""
        if self.cert is not None:
            tls += (f"smtpd_tls_chain_files = {self.cert}.key, {self.cert}.crt\n"
                    "smtpd_tls_security_level = may\nsmtpd_tls_auth_only = yes\n")
        relay = "reject_unauth_destination"
        if self.sasl_path is not None:
            tls += f"smtpd_sasl_auth_enable = yes\nsmtpd_sasl_type = dovecot\nsmtpd_sasl_path = {self.sasl_path}\n"
            relay = "permit_sasl_authenticated, " + relay
        return f"""# Private Postfix instance on loopback, virtual(8) maildir delivery.
compatibility_level = 3.6
queue_directory = {f}/spool
data_directory = {f}/data
maillog_file = {self.log_dir}/postfix.log
maillog_file_prefixes = {self.log_dir}
mail_owner = postfix
setgid_group = postdrop
myhostname = mail.localdomain
mydomain = localdomain
myorigin = $myhostname
mydestination =
inet_interfaces = loopback-only
inet_protocols = {"ipv4, ipv6" if self.ipv6 else "ipv4"}
mynetworks = 127.0.0.0/8
smtpd_banner = $myhostname ESMTP test-postfix
# only @mail.test is accepted from a client that has not logged in
smtpd_relay_restrictions = {relay}
alias_maps =
alias_database =
local_recipient_maps =
biff = no
# every recipient @mail.test lands in one maildir owned by nobody:nogroup
virtual_mailbox_domains = mail.test
virtual_mailbox_base = {f}/mail
virtual_mailbox_maps = texthash:{f}/etc/vmailbox
virtual_uid_maps = static:{process.MAIL_USER}
virtual_gid_maps = static:{process.MAIL_USER}
# nothing ever leaves this machine
default_transport = error:no outbound mail from tests
relay_transport = error:no outbound mail from tests
# large messages, no pauses
message_size_limit = 0
virtual_mailbox_limit = 0
mailbox_size_limit = 0
in_flow_delay = 0
smtpd_error_sleep_time = 0
# keep test messages as sent: no Message-Id/Date added, no header addresses rewritten
local_header_rewrite_clients =
{tls}"""

    def master_cf(self):
        lines = ["# service type  private unpriv  chroot  wakeup  maxproc command"]
        for service in self.services:
            options = "".join(f" -o {name}={value}" for name, value in service.options.items())
            lines.append(f"{service.port} inet n - n - - smtpd{options}")
        daemons = [
            "pickup    unix  n       -       n       60      1       pickup",
            "cleanup   unix  n       -       n       -       0       cleanup",
            "qmgr      unix  n       -       n       300     1       qmgr",
            "rewrite   unix  -       -       n       -       -       trivial-rewrite",
            "bounce    unix  -       -       n       -       0       bounce",
            "defer     unix  -       -       n       -       0       bounce",
            "trace     unix  -       -       n       -       0       bounce",
            "verify    unix  -       -       n       -       1       verify",
            "flush     unix  n       -       n       1000?   0       flush",
            "proxymap  unix  -       -       n       -       -       proxymap",
            "showq     unix  n       -       n       -       -       showq",
            "error     unix  -       -       n       -       -       error",
            "retry     unix  -       -       n       -       -       error",
            "discard   unix  -       -       n       -       -       discard",
            "local     unix  -       n       n       -       -       local",
            "virtual   unix  -       n       n       -       -       virtual",
            "anvil     unix  -       -       n       -       1       anvil",
            "scache    unix  -       -       n       -       1       scache",
            "postlog   unix-dgram n  -       n       -       1       postlogd",
        ]
        if self.cert is not None:
            daemons.append("tlsmgr    unix  -       -       n       1000?   1       tlsmgr")
        return "\n".join(lines + daemons) + "\n"

    def _make_queue(self):
        """The queue as "postfix start" would create it, so that a quick start can skip
        its integrity checks (about 0.1 s instead of 0.7 s)."""
        for name in ("active", "bounce", "corrupt", "defer", "deferred", "flush", "hold", "incoming", "private",
                     "saved", "trace"):
            (self.spool / name).mkdir(mode=0o700)
            shutil.chown(self.spool / name, "postfix")
        for name, mode in (("maildrop", 0o730), ("public", 0o710)):
            (self.spool / name).mkdir()
            os.chmod(self.spool / name, mode)
            shutil.chown(self.spool / name, "postfix", "postdrop")
        (self.spool / "pid").mkdir(mode=0o755)
        (self.spool / "quick-start").touch()

    def start(self):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)
        for path in (self.etc, self.spool, self.folder / "data", self.mail, self.log_dir):
            path.mkdir(parents=True, exist_ok=True)
        process.chmod_searchable(self.folder)
        shutil.chown(self.folder / "data", "postfix", "postfix")
        os.chown(self.mail, process.MAIL_USER, process.MAIL_USER)
        self._make_queue()
        (self.etc / "main.cf").write_text(self.main_cf())
        (self.etc / "master.cf").write_text(self.master_cf())
        (self.etc / "vmailbox").write_text("@mail.test    catchall/Maildir/\n")
        # Postfix rereads a configuration file that is only seconds old: make it look settled.
        for name in ("main.cf", "master.cf", "vmailbox"):
            settled = (self.etc / name).stat().st_mtime - 10
            os.utime(self.etc / name, (settled, settled))
        try:
            process.run_daemon(["postfix", "-c", self.etc, "start"], self.log_dir / "postfix-start.log")
        except process.ServerError as error:
            raise process.ServerError(f"{error}\n{process.tail(self.log_dir / 'postfix.log')}")

    def targets(self):
        addresses = ["127.0.0.1", "::1"] if self.ipv6 else ["127.0.0.1"]
        return [(a, s.port) for s in self.services for a in addresses]

    def stop(self):
        pid = process.read_pid(self.spool / "pid" / "master.pid")
        # "postfix stop" of an instance that is not running costs a second: ask only a live one.
        if pid is None or not process.alive(pid):
            return
        try:
            process.run_daemon(["postfix", "-c", self.etc, "stop"], self.log_dir / "postfix-stop.log")
        except process.ServerError:
            process.signal_pid(pid)
        process.wait_until(lambda: not process.alive(pid), 5, 0.05)
