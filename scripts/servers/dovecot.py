"""A private Dovecot instance, all its state under one folder: a users file, one maildir
per user under mail/, run/, state/ and log/. One description gives the plain POP3 server,
each TLS variant and the IMAP server: which addresses it listens on, its plain-text POP3
and IMAP ports (which offer STLS and STARTTLS unless ssl is "no"), its implicit-TLS ports,
the ssl mode and certificate, whether Postfix may ask it to check logins, and for IMAP an
LMTP port that delivers mail, the doveadm HTTP API on a port of its own, users who
need no entry in the users file, and OAuth2 sign-ins: access tokens that are JWTs signed
with a local key (HS256) log in with XOAUTH2 and OAUTHBEARER beside the passwords. The server never changes the message files of POP3
(no flag updates), so tests can compare them byte for byte after any number of
sessions. The folder's parents must be searchable by others: the mail processes run as
nobody."""
import shutil
from dataclasses import dataclass, field
from pathlib import Path

from . import process

SCRATCH_PASSWORD = "secret"


@dataclass
class Dovecot:
    folder: Path
    pop3_port: int = 0           # plain text (STLS unless ssl is "no"); 0 for none
    pop3s_port: int = 0          # implicit TLS; 0 for none
    listen: str = "127.0.0.1"
    ssl: str = "no"              # no, yes or required
    cert: Path = None            # CERT.crt and CERT.key
    auth_for_postfix: bool = False
    users: dict = field(default_factory=lambda: {"test": "secret"})  # passwords in UTF-8, as clients send them
    filled: tuple = ("test",)    # the users whose mailboxes hold the messages
    imap_port: int = 0           # IMAP, plain text (STARTTLS unless ssl is "no"); 0 for none
    imaps_port: int = 0          # IMAP, implicit TLS; 0 for none
    lmtp_port: int = 0           # LMTP on 127.0.0.1, delivering to USER or USER+FOLDER; 0 for none
    admin_port: int = 0          # the doveadm HTTP API on 127.0.0.1; 0 for none
    admin_key: str = ""          # the API's key
    scratch_users: str = ""      # a pattern ("box-*"): such users log in with SCRATCH_PASSWORD
    idle_notify: str = "2 secs"  # how often IMAP IDLE says "* OK Still here"
    oauth2_key: str = ""         # the Base64 of an HMAC key: JWTs it signs (claim "sub" the user) log in

    def maildir(self, user="test"):
        return self.folder / "mail" / user / "Maildir"

    @property
    def config_file(self):
        return self.folder / "dovecot.conf"

    @property
    def pidfile(self):
        return self.folder / "run" / "master.pid"

    @property
    def protocols(self):
        return [name for name, ports in (("imap", (self.imap_port, self.imaps_port)),
                                         ("pop3", (self.pop3_port, self.pop3s_port)),
                                         ("lmtp", (self.lmtp_port,))) if any(ports)]

    def config(self):
        d = self.folder
        tls = ""
        if self.cert is not None:
            tls = f"ssl_cert = <{self.cert}.crt\nssl_key = <{self.cert}.key\nssl_min_protocol = TLSv1.2\n"
        auth = ""
        if self.auth_for_postfix:
            auth = ("service auth {\n  unix_listener auth-postfix {\n    mode = 0660\n    user = postfix\n"
                    "    group = postfix\n  }\n}\n")
        oauth2 = ""
        password_mechanisms = ""
        mechanisms = "plain login"
        if self.oauth2_key:
            # Each passdb takes only its own mechanisms; the oauth2 one checks tokens with the
            # key, found for a token without "kid" or "azp" under default/HS256/default.
            mechanisms += " oauthbearer xoauth2"
            password_mechanisms = "  mechanisms = plain login\n"
            # A refused token's reason goes to the log alone.
            oauth2 = (f"auth_verbose = yes\npassdb {{\n  driver = oauth2\n  mechanisms = xoauth2 oauthbearer\n"
                      f"  args = {d}/oauth2.conf.ext\n}}\n")
        scratch = ""
        if self.scratch_users:
            scratch = (f"passdb {{\n  driver = static\n  args = password={SCRATCH_PASSWORD}\n"
                       f"  username_filter = {self.scratch_users}\n}}\n")
        return f"""protocols = {' '.join(self.protocols)}
listen = {self.listen}
base_dir = {d}/run
state_dir = {d}/state
instance_name = quillbox-test-{d.name}-{self.pop3_port or self.pop3s_port or self.imap_port or self.imaps_port}
log_path = {d}/log/dovecot.log
ssl = {self.ssl}
{tls}disable_plaintext_auth = no
auth_mechanisms = {mechanisms}
auth_failure_delay = 0
# user names in UTF-8 too
auth_username_chars =
# mail processes may not run as root; every user maps to nobody:nogroup
first_valid_uid = 1
last_valid_uid = 0
first_valid_gid = 1
# indexes and the uidlist out of the maildir, which the server then only reads: a test may
# write a mailbox of its own without giving it to nobody
mail_location = maildir:{d}/mail/%u/Maildir:INDEX={d}/index/%u:CONTROL={d}/index/%u
namespace inbox {{
  inbox = yes
}}
passdb {{
  driver = passwd-file
  args = scheme=PLAIN username_format=%u {d}/users
{password_mechanisms}}}
{oauth2}{scratch}userdb {{
  driver = static
  args = uid={process.MAIL_USER} gid={process.MAIL_USER} home={d}/mail/%u{" allow_all_users=yes" if self.scratch_users or self.oauth2_key else ""}
}}
{self._pop3_config()}service anvil {{
  unix_listener anvil-auth-penalty {{
    mode = 0
  }}
}}
{auth}{self._imap_config()}"""

    def _pop3_config(self):
        if "pop3" not in self.protocols:
            return ""
        pop3s = f"port = {self.pop3s_port}\n    ssl = yes" if self.pop3s_port else "port = 0"
        return f"""service pop3-login {{
  inet_listener pop3 {{
    port = {self.pop3_port}
  }}
  inet_listener pop3s {{
    {pop3s}
  }}
}}
pop3_uidl_format = %08Xu%08Xv
# keep the message files byte-identical: no flags written back after RETR
pop3_no_flag_updates = yes
"""

    def _imap_config(self):
        text = ""
        if "imap" in self.protocols:
            imaps = f"port = {self.imaps_port}\n    ssl = yes" if self.imaps_port else "port = 0"
            text += f"""service imap-login {{
  inet_listener imap {{
    port = {self.imap_port}
  }}
  inet_listener imaps {{
    {imaps}
  }}
}}
imap_idle_notify_interval = {self.idle_notify}
"""
        if self.lmtp_port:
            text += f"""service lmtp {{
  inet_listener lmtp {{
    address = 127.0.0.1
    port = {self.lmtp_port}
  }}
}}
# USER+FOLDER delivers into FOLDER, made when missing
lmtp_save_to_detail_mailbox = yes
lda_mailbox_autocreate = yes
postmaster_address = postmaster@mail.test
hostname = mail.localdomain
"""
        if self.admin_port:
            text += f"""service doveadm {{
  inet_listener http {{
    address = 127.0.0.1
    port = {self.admin_port}
  }}
}}
doveadm_api_key = {self.admin_key}
"""
        return text

    def start(self, messages, folders=None):
        """A fresh instance whose filled users each hold messages (texts with LF line ends)
        in their inbox and those of folders (a name and its messages each), written
        straight into cur/ as the server would have filed them."""
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)
        for sub in ("run", "state", "log", "index"):
            (self.folder / sub).mkdir(parents=True)
        for user in self.users:
            for sub in ("cur", "new", "tmp"):
                (self.maildir(user) / sub).mkdir(parents=True)
        for user in self.filled:
            for folder, texts in [("", messages), *(folders or {}).items()]:
                box = self.maildir(user) / (f".{folder}" if folder else "")
                for sub in ("cur", "new", "tmp"):
                    (box / sub).mkdir(parents=True, exist_ok=True)
                for n, text in enumerate(texts, 1):
                    process.write_message(box / "cur" / f"{1000000000 + n}.M{n}P1.quillbox:2,", text)
        process.give_to_mail_user(self.folder / "mail")
        process.give_to_mail_user(self.folder / "index")
        users = self.folder / "users"
        users.write_text("".join(f"{user}:{{PLAIN}}{password}\n" for user, password in self.users.items()),
                         encoding="utf-8")
        users.chmod(0o644)
        if self.oauth2_key:
            key = self.folder / "keys" / "default" / "HS256" / "default"
            key.parent.mkdir(parents=True)
            key.write_text(self.oauth2_key + "\n")
            (self.folder / "oauth2.conf.ext").write_text(
                f"introspection_mode = local\nlocal_validation_key_dict = fs:posix:prefix={self.folder}/keys/\n"
                "username_attribute = sub\n")
        self.config_file.write_text(self.config())
        try:
            process.run_daemon(["dovecot", "-c", self.config_file], self.folder / "log" / "start.log")
        except process.ServerError as error:
            raise process.ServerError(f"{error}\n{process.tail(self.folder / 'log' / 'dovecot.log')}")

    def addresses(self):
        return [a.strip() for a in self.listen.split(",")]

    def targets(self):
        """Every (address, port) it listens on, for waiting until it is ready."""
        served = (self.pop3_port, self.pop3s_port, self.imap_port, self.imaps_port)
        return ([(a, p) for a in self.addresses() for p in served if p] +
                [("127.0.0.1", p) for p in (self.lmtp_port, self.admin_port) if p])

    def stop(self):
        stop_all([self.folder])


def stop_all(folders):
    """Stops the instances under folders, all at once: their shut-downs overlap."""
    pids = []
    for folder in folders:
        pidfile = Path(folder) / "run" / "master.pid"
        pid = process.read_pid(pidfile)
        if pid is not None:
            process.signal_pid(pid)
            pids.append((pid, pidfile))
    for pid, pidfile in pids:
        # The master removes its pid file on the way out; its children linger a moment.
        process.wait_until(lambda: not pidfile.exists(), 5, 0.05)
        process.wait_until(lambda: not process.alive(pid), 5, 0.05)
