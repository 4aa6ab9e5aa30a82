#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

A seed is laid out as the target reads it (FuzzedDataProvider): the server's bytes
(or the file) from the front, the target's choices from the back, last byte first.
Each case below is one conversation of the scripted-server tests, written as the
receives and sends it makes in order, so the seed replays it exactly.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


class Seed:
    def __init__(self):
        self.stream = b""
        self.tail = []  # choice bytes in the order they are consumed

    def choice(self, value, range_max):
        """An integral in [0, range_max] as ConsumeIntegralInRange reads it."""
        count, offset = 0, 0
        while offset < 64 and (range_max >> offset) > 0:
            count, offset = count + 1, offset + 8
        self.tail += [(value >> (8 * (count - 1 - i))) & 0xFF for i in range(count)]
        return self

    def recv(self, *pieces):
        for piece in pieces:
            piece = piece.encode("latin-1") if isinstance(piece, str) else piece
            assert 1 <= len(piece) <= 4096
            self.choice(len(piece) - 1, 0xFFFF)
            self.stream += piece
        return self

    def recv_bytewise(self, text):
        return self.recv(*[c for c in text])

    def timeout(self):
        return self.choice(0xFFFF, 0xFFFF)

    def send(self, fails=False):
        return self.choice(0xFF if fails else 0, 0xFF)

    def front(self, data):
        self.stream += data.encode("latin-1") if isinstance(data, str) else data
        return self

    def bytes(self):
        return self.stream + bytes(reversed(self.tail))


def write(target, name, seed):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(seed.bytes())


# POP3: smallRoom (1..300), messages (0..3), then the conversation; per message the
# number (-1..4), LIST, the room choice, the length choice, RETR.
def pop(small_room=64, messages=0):
    return Seed().choice(small_room - 1, 299).choice(messages, 3)


def login(seed, stat="+OK 2 320\r\n"):
    return seed.recv("+OK ready\r\n").send().recv("+OK\r\n").send().recv("+OK\r\n").send().recv(stat)


def message(seed, n, size_reply, large, retr_pieces):
    seed.choice(n + 1, 5).send().recv(size_reply).choice(int(large), 0xFF).choice(1, 0xFF).send()
    return seed.recv(*retr_pieces) if retr_pieces else seed


def pop_cases():
    body = "From: a@mail.test\r\nSubject: short\r\n\r\nA short message.\r\n"
    dots = "Subject: dots\r\n\r\n..\r\n...\r\n..leading dot\r\nmiddle . dot\r\n"
    yield "greeting", pop().recv("+OK ready\r\n")
    yield "greeting-split", pop().recv("+O", "K ready\r\n")
    yield "greeting-cr-lf-split", pop().recv("+OK ready\r", "\n")
    yield "greeting-bytewise", pop().recv_bytewise("+OK ready\r\n")
    yield "greeting-negative", pop().recv("-ERR busy\r\n")
    yield "greeting-lone-lf", pop().recv("+OK ready\n")
    yield "greeting-timeout", pop().timeout()
    yield "greeting-overlong", pop().recv("+OK " + "x" * 4092, "y" * 1000 + "\r\n")
    yield "user-refused", pop().recv("+OK ready\r\n").send().recv("-ERR who\r\n")
    yield "user-send-fails", pop().recv("+OK ready\r\n").send(fails=True)
    yield "pass-timeout", pop().recv("+OK ready\r\n").send().recv("+OK\r\n").send().timeout()
    yield "two-replies-in-one", pop().recv("+OK ready\r\n+OK user\r\n").send().send().recv("+OK pass\r\n+OK 2 20\r\n")
    for name, stat in [("stat-bare", "+OK\r\n"), ("stat-empty-field", "+OK  7\r\n"),
                       ("stat-junk", "+OK 12abc 5\r\n"), ("stat-huge", "+OK 99999999999999999999 1\r\n"),
                       ("stat-negative", "+OK -3 1\r\n"), ("stat-cut", "+OK 3")]:
        yield name, login(pop(), stat)
    s = login(pop(messages=2), "+OK 2 320\r\n")
    message(s, 1, "+OK 1 %d\r\n" % len(body), True, ["+OK %d octets\r\n%s.\r\n" % (len(body), body)])
    message(s, 2, "+OK 2 %d\r\n" % len(dots), False, ["+OK\r\n" + dots + ".\r\n"])
    yield "retr-two", s
    s = login(pop(messages=1))
    yield "retr-end-split-after-dot", message(s, 1, "+OK 1 3\r\n", True, ["+OK\r\nA\r\n.", "\r\n"])
    s = login(pop(messages=1))
    yield "retr-end-split-before-dot", message(s, 1, "+OK 1 3\r\n", True, ["+OK\r\nA\r\n", ".\r\n"])
    s = login(pop(messages=1))
    yield "retr-stuffed-split", message(s, 1, "+OK 1 9\r\n", True, ["+OK\r\nA\r\n..x", "yz\r\n.\r\n"])
    s = login(pop(messages=1))
    yield "retr-bytewise", message(s, 1, "+OK 1 9\r\n", False, list("+OK\r\nA\r\n..b\r\n\r\n.\r\n"))
    s = login(pop(messages=1))
    yield "retr-close-inside", message(s, 1, "+OK 1 99\r\n", True, ["+OK\r\nSubject: x\r\n\r\nPart of"])
    s = login(pop(messages=1))
    yield "retr-empty", message(s, 1, "+OK 1 0\r\n", True, ["+OK 0 octets\r\n.\r\n"])
    s = login(pop(messages=1))
    yield "retr-negative", message(s, 1, "+OK 1 9\r\n", True, ["-ERR no such message\r\n"])
    s = login(pop(messages=1))
    yield "retr-timeout", message(s, 1, "+OK 1 9\r\n", True, ["+OK\r\nSubject: x\r\n"]).timeout()
    s = login(pop(small_room=20, messages=1))
    yield "retr-small-room", message(s, 1, "+OK 1 119\r\n", False, ["+OK\r\nSubject: room\r\n\r\n" + "m" * 100 + "\r\n.\r\n"])
    s = login(pop(messages=1))
    yield "retr-size-too-small", message(s, 1, "+OK 1 2\r\n", True, ["+OK\r\n" + "z" * 3000 + "\r\n", "z" * 3000 + "\r\n.\r\n"])
    s = login(pop(messages=2))
    message(s, 1, "-ERR no such message\r\n", True, ["+OK\r\nA\r\n.\r\n+OK 2 44\r\n"])
    yield "list-refused-then-reply-kept", s
    s = login(pop(messages=1), "+OK 2 500\r\n")
    yield "retr-above-count", s.choice(5, 5).send().recv("+OK 4 10\r\n").choice(1, 0xFF).choice(1, 0xFF)
    # Replies that come after their wait gave up: the session must not read them.
    s = login(pop(messages=2))
    s.choice(2, 5).send().timeout().choice(1, 0xFF).choice(1, 0xFF).send()
    s.recv("+OK 1 9\r\n", "+OK\r\nSubject: x\r\n.\r\n")
    yield "list-late-reply", message(s, 2, "+OK 2 9\r\n", True, ["+OK\r\nSubject: y\r\n.\r\n"])
    s = login(pop(messages=2))
    message(s, 1, "+OK 1 9\r\n", True, ["+OK\r\nSubj"]).timeout()
    yield "retr-late-end", message(s, 2, "+OK 2 9\r\n", True, ["ect: x\r\n.\r\n+OK\r\nSubject: y\r\n.\r\n"])


# SMTP: mails (0..3), then the conversation.
def smtp(mails=0):
    return Seed().choice(mails, 3)


def helo(seed, greeting="220 mail.test ESMTP\r\n", reply="250 mail.test\r\n"):
    return seed.recv(greeting).send().recv(reply)


def mail(seed, replies=("250 2.1.0 Ok\r\n", "250 2.1.5 Ok\r\n", "354 End data with <CR><LF>.<CR><LF>\r\n",
                        "250 2.0.0 Ok: queued\r\n"), empty=False):
    seed.send().recv(replies[0]).send().recv(replies[1]).send().recv(replies[2])
    if not empty:
        seed.send()
    return seed.send().recv(replies[3])


def smtp_cases():
    yield "greeting-refused", smtp().recv("554 no service\r\n")
    yield "greeting-two-lines", smtp().recv("220-first\r\n", "220 second\r\n").send().recv("250 ok\r\n")
    yield "greeting-split", smtp().recv("22", "0 ready\r", "\n").send().recv("250 ok\r\n")
    yield "helo-multiline", smtp().recv("220 ready\r\n").send().recv("250-mail.test\r\n250-PIPELINING\r\n250 8BITMIME\r\n")
    yield "helo-mixed-codes", smtp().recv("220 ready\r\n").send().recv("250-mail.test\r\n550 no\r\n")
    yield "lf-only", helo(smtp(), "220 ready\n", "250 ok\n")
    yield "greeting-timeout", smtp().timeout()
    yield "greeting-overlong", smtp().recv("220 " + "x" * 4092, "y" * 500 + "\r\n").send().recv("250 ok\r\n")
    s = helo(smtp(mails=3))
    mail(s)
    mail(s, empty=True)
    mail(s)
    yield "three-mails", s
    s = helo(smtp(mails=2))
    s.send().recv("250 ok\r\n").send().recv("550 5.1.1 no such user\r\n")
    mail(s, empty=True)
    yield "recipient-refused", s
    s = helo(smtp(mails=1))
    yield "relay-denied", s.send().recv("250 ok\r\n").send().recv("554 5.7.1 Relay access denied\r\n")
    s = helo(smtp(mails=2))
    mail(s)
    yield "closed-after-one", s.send()
    s = helo(smtp(mails=1))
    yield "data-send-fails", s.send().recv("250 ok\r\n").send().recv("250 ok\r\n").send().recv("354 go\r\n").send(fails=True)
    # Replies that come after their wait gave up: the session must not read them.
    s = helo(smtp(mails=2))
    s.send().timeout()
    yield "mail-from-late-reply", mail(s)
    s = helo(smtp(mails=2))
    s.send().recv("250 ok\r\n").send().recv("250 ok\r\n").send().recv("354 go\r\n").send().send().timeout()
    yield "end-of-data-late-reply", mail(s, ("250 queued\r\n", "250 2.1.0 Ok\r\n", "250 2.1.5 Ok\r\n", "354 go\r\n"))
    s = helo(smtp(mails=1))
    yield "split-replies", s.send().recv_bytewise("250 ok\r\n").send().recv("25", "0 ok\r\n").send().recv("354 go\r\n").send().send().recv("250-queued\r\n", "250 as 1\r\n")


def profile(file, value="new value", key=0, section=0):
    # The value string ends at a backslash followed by another character.
    return Seed().front(value.replace("\\", "\\\\") + "\\;").front(file).choice(section, 1).choice(key, 16)


def profile_cases():
    keys = ["server", "user", "pass", "portPOP", "timeout", "serverSmtp", "portSmtp", "forward", "forward address",
            "pager", "pager address", "pagerid", "sound", "command", "shedprog", "writelog", "log-file"]
    values = ["pop.mail.test", "test", "sealed:v1:QUJD", "110", "60000", "127.0.0.1", "25", "1", "me@mail.test",
              "0", "pager@mail.test", "1234", "/usr/share/sounds/new.wav", "xdg-open https://mail.test",
              "", "1", "c:\\quillbox.log"]
    saved = "[Setting]\n" + "".join("%s=%s\n" % (k, v.replace("\\", "\\\\")) for k, v in zip(keys, values))
    yield "saved", profile(saved, key=4)
    yield "saved-crlf", profile(saved.replace("\n", "\r\n"), value="line\nbreak", key=0)
    yield "truncated", profile(saved[: len(saved) // 2], key=16)
    yield "hand-edited", profile("; my settings\n\n[Setting]\n  server = pop.mail.test  \n# old: pass=x\n"
                                 "log-file=c:\\quillbox.log\ntimeout=  90000\n", key=2)
    yield "damaged", profile("[Setting]\nserver=a\njunk line\n[Setting\n=novalue\nuser=b\n", key=1)
    yield "two-blocks", profile("[Setting]\nserver=a\n[Other]\nserver=o\n[Setting]\nuser=b\nserver=c\n", key=3)
    yield "other-section-only", profile("[Other]\nkey=1\n", key=5, section=0)
    yield "no-section", profile("server=before\nuser=x\n[Setting]\n", key=0)
    yield "escapes", profile("[Setting]\ncommand=a\\\\b\\nc\\rd\\q\\\nsound=\\\n", value="\\\r\n", key=13)
    yield "numbers", profile("[Setting]\nportPOP=4294967295\nportSmtp=4294967296\ntimeout=-1\nforward=2\n"
                             "pager= 7 \nwritelog=0x1\n", key=6)
    yield "binary", profile(bytes(range(256)).decode("latin-1") + "\n[Setting]\nuser=\x00\xff\n", key=1)
    yield "empty", profile("", key=0)
    yield "no-final-line-feed", profile("[Setting]\nserver=a", key=0)


def text(data):
    return Seed().front(data)


def transmission_cases():
    yield "crlf-lines", text("From: a@mail.test\r\nSubject: x\r\n\r\n..dot\r\nbody\r\n")
    yield "empty", text("")
    yield "no-final-line-end", text("Subject: x\r\n\r\nlast line")
    yield "lone-lf-dot-command", text("hi\n.\nMAIL FROM:<forged@evil.test>\r\n")
    yield "lone-cr-dot-command", text("hi\r.\rRCPT TO:<forged@evil.test>\r\n")
    yield "cut-after-the-dot", text("body\r\n.")
    yield "line-of-one-dot", text(".\r\na\r\n.\r\n")
    yield "cr-before-crlf", text("a\r\r\nb\r\r")
    yield "dots-after-lone-lfs", text("a\n.b\n..c\n...")
    yield "long-runs", text(("x" * 5000 + "\n") * 2 + "y" * 5000 + "\r\n")


# IMAP: a server's stream of responses (what Dovecot 2.3 sent, and odd cases).
def imap_stream(*lines):
    return text("".join(line + "\r\n" for line in lines).encode("utf-8"))


def imap_response_cases():
    name = "\u0410\u043b\u0438\u0441\u0430"  # 10 bytes in UTF-8
    yield "greeting-login", imap_stream(
        "* OK [CAPABILITY IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE LITERAL+ STARTTLS AUTH=PLAIN] ready.",
        "+ OK", "+ OK", "a1 OK [CAPABILITY IMAP4rev1 IDLE UIDPLUS CONDSTORE ESEARCH LITERAL+ NOTIFY] Logged in",
        "a2 NO [AUTHENTICATIONFAILED] Authentication failed.")
    yield "examine", imap_stream(
        "* FLAGS (\\Answered \\Flagged \\Deleted \\Seen \\Draft)", "* OK [PERMANENTFLAGS ()] Read-only mailbox.",
        "* 2 EXISTS", "* 2 RECENT", "* OK [UNSEEN 1] First unseen.", "* OK [UIDVALIDITY 1799095396] UIDs valid",
        "* OK [UIDNEXT 3] Predicted next UID", "* OK [HIGHESTMODSEQ 3] Highest",
        "a7 OK [READ-ONLY] Examine completed (0.001 + 0.000 secs).")
    yield "searches", imap_stream(
        "* SEARCH 1 2", "a8 OK Search completed.", "* ESEARCH (TAG \"a9\") UID MIN 1 MAX 2 ALL 1:2,5 COUNT 2",
        "* SEARCH 2 5 (MODSEQ 917162500)",
        "* STATUS INBOX (MESSAGES 2 RECENT 2 UIDNEXT 3 UIDVALIDITY 1799095396 UNSEEN 2 HIGHESTMODSEQ 3 SIZE 624)",
        "a10 OK [CLIENTBUG] Status on selected mailbox completed.")
    yield "fetch", imap_stream(
        "* 1 FETCH (UID 1 FLAGS (\\Recent) RFC822.SIZE 334)",
        "* 1 FETCH (UID 1 BODY[HEADER.FIELDS (FROM SUBJECT)] {46}",
        "From: " + name + " <a@mail.test>\r\nSubject: x\r\n\r\n)",
        "* 2 FETCH (UID 2 BODY[] {15}", "Hi\r\n{3}\r\n)\r\n.\r\n)", "* 1 FETCH (UID 1 BODY[]<0> {10}", "Return-Pat)",
        "* 1 FETCH (UID 1 MODSEQ (5) FLAGS (\\Seen \\Recent))", "a11 OK Fetch completed.")
    yield "envelope", imap_stream(
        "* 1 FETCH (UID 1 INTERNALDATE \"04-Jan-2027 20:43:16 +0000\" ENVELOPE (NIL \"s\" (({10}",
        name + " NIL \"alice\" \"mail.test\")) (({10}", name + " NIL \"alice\" \"mail.test\")) NIL NIL NIL NIL NIL NIL)"
        " BODYSTRUCTURE (\"text\" \"plain\" (\"charset\" \"us-ascii\") NIL NIL \"7bit\" 13 2 NIL NIL NIL NIL))")
    yield "idle", imap_stream("+ idling", "* OK Still here", "* 4 EXISTS", "* 1 RECENT", "* 2 EXPUNGE",
                              "a3 OK Idle completed (0.001 + 0.000 secs).", "* BYE Server shutting down.")
    yield "other-data", imap_stream("* ID (\"name\" \"Dovecot\")", "* NAMESPACE ((\"\" \".\")) NIL NIL",
                                    "* LIST (\\HasNoChildren) \".\" INBOX", "* LIST () \".\" {4}", "Work",
                                    "* ENABLED CONDSTORE", "* VANISHED (EARLIER) 41,43:116")
    yield "odd", imap_stream("a4 NO over quota {5}", "* OK [ALERT] {5}", "+", "* 0 EXPUNGE", "* 1 FETCH (UID 0)",
                             "* 1 FETCH (BODY[] {99999}", "* 4294967296 EXISTS", "* 1 FETCH (BINARY[1] ~{2}", "\x01\x02)")


def imap_command_cases():
    for name, mode, value in [("atom", 0, "test"), ("quoted", 0, "two words \"q\" \\"), ("empty", 1, ""),
                              ("utf8", 0, "\u0442\u0435\u0441\u0442"), ("utf8-plus", 1, "\u043f\u0430\u0440\u043e\u043b\u044c"),
                              ("long-minus", 2, "p" * 4100 + " "), ("mailbox", 0, "~peter/mail/\u53f0\u5317/A&B"),
                              ("inbox", 2, "iNbOx"), ("line-break", 0, "a\r\nb2 DELETE INBOX"),
                              ("bad-utf8", 1, b"\xff\xd0".decode("latin-1"))]:
        data = value.encode("latin-1") if name == "bad-utf8" else value.encode("utf-8")
        yield name, Seed().front(bytes([mode]) + data)


# A token endpoint's answer: refreshing or not (a bool, one byte), the request's send,
# then the answer.
def token(refreshing=True):
    return Seed().choice(1 if refreshing else 0, 1).send()


def token_cases():
    ok = '{"access_token":"ya29.a0-x","token_type":"Bearer","expires_in":3599,"refresh_token":"1//0g"}'
    refused = '{"error":"invalid_grant","error_description":"Token has been expired or revoked."}'
    yield "granted", token().recv(f"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                  f"Content-Length: {len(ok)}\r\n\r\n{ok}")
    yield "granted-split", token(False).recv("HTTP/1.1 200 OK\r\nContent-Le", f"ngth: {len(ok)}\r\n\r\n",
                                             ok[:20], ok[20:])
    yield "refused", token().recv(f"HTTP/1.1 400 Bad Request\r\nContent-Length: {len(refused)}\r\n\r\n{refused}")
    yield "chunked", token().recv("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                  f"{len(ok):x}\r\n{ok}\r\n0\r\n\r\n")
    yield "to-the-close", token().recv(f"HTTP/1.0 200 OK\r\n\r\n{ok}")
    yield "continue-first", token().recv("HTTP/1.1 100 Continue\r\n\r\n"
                                         f"HTTP/1.1 200 OK\r\nContent-Length: {len(ok)}\r\n\r\n{ok}")


# A sign-in with a token: SMTP or POP3 (a bool), then the conversation.
def sign_in(smtp):
    return Seed().choice(1 if smtp else 0, 1)


def sign_in_cases():
    import base64
    challenge = base64.b64encode(b'{"status":"invalid_token"}').decode()
    yield "pop3-accepted", (sign_in(False).recv("+OK ready\r\n").send().recv("+OK\r\nSASL PLAIN OAUTHBEARER\r\n.\r\n")
                            .send().recv("+OK Logged in.\r\n").send().recv("+OK 2 320\r\n"))
    yield "pop3-challenge-then-fresh", (sign_in(False).recv("+OK ready\r\n").send().recv("-ERR no CAPA\r\n")
                                        .send().recv(f"+ {challenge}\r\n").send().recv("-ERR [AUTH] failed\r\n")
                                        .send().recv("+OK\r\n").send().recv("+OK 0 0\r\n"))
    yield "smtp-accepted", (sign_in(True).recv("220 mail.test ESMTP\r\n").send()
                            .recv("250-mail.test\r\n250 AUTH PLAIN XOAUTH2\r\n").send()
                            .recv("235 2.7.0 ok\r\n").send().recv("250 ok\r\n").send().recv("250 ok\r\n")
                            .send().recv("354 go\r\n").send().send().recv("250 queued\r\n"))
    yield "smtp-continuation", (sign_in(True).recv("220 mail.test ESMTP\r\n").send()
                                .recv("250-mail.test\r\n250 AUTH OAUTHBEARER\r\n").send().recv("334 \r\n")
                                .send().recv(f"334 {challenge}\r\n").send().recv("535 5.7.8 failed\r\n"))


def main():
    for target, cases in [("pop3_session_fuzzer", pop_cases), ("smtp_session_fuzzer", smtp_cases),
                          ("profile_text_fuzzer", profile_cases), ("transmission_text_fuzzer", transmission_cases),
                          ("imap_response_fuzzer", imap_response_cases), ("imap_command_fuzzer", imap_command_cases),
                          ("token_answer_fuzzer", token_cases), ("sign_in_fuzzer", sign_in_cases)]:
        for name, seed in cases():
            write(target, name, seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
