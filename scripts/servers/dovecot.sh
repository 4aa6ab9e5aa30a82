#!/usr/bin/env bash
# A private Dovecot POP3 server on a free 127.0.0.1 port, all state under ROOT/dovecot.
#   scripts/servers/dovecot.sh start ROOT   prints the export lines the tests read
#   scripts/servers/dovecot.sh stop ROOT
# The mailbox of user "test" (password "secret") holds a few fixture messages: a short
# one, one whose lines begin with dots, one of about 1 MB, and a header-only one. The
# server never changes the message files (no flag updates), so tests can compare them
# byte for byte before and after any number of sessions. ROOT must be mode 0755: the mail
# processes run as nobody.
set -euo pipefail
command=${1:?start or stop}
root=$(cd "${2:?root directory}" && pwd)
base=$root/dovecot
conf=$base/dovecot.conf

stop() {
  local pidfile=$base/run/master.pid
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  kill -TERM "$pid" 2>/dev/null || true
  # Exited daemons linger as zombies: wait for the pid file, then for a real exit.
  for _ in $(seq 100); do
    [ -f "$pidfile" ] || break
    sleep 0.05
  done
  for _ in $(seq 100); do
    state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || echo gone)
    [ "$state" = gone ] || [ "$state" = Z ] && break
    sleep 0.05
  done
}

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# One message file with CR LF line ends, from lines given on stdin.
write_message() {
  sed 's/$/\r/' > "$1"
}

fixtures() {
  local cur=$1
  write_message "$cur/1000000001.M1P1.quillbox:2," <<'EOF'
From: Sender <sender@mail.test>
To: test@mail.test
Subject: short
Date: Mon, 21 Dec 2026 10:00:00 +0000

A short message.
EOF
  write_message "$cur/1000000002.M2P1.quillbox:2," <<'EOF'
From: Sender <sender@mail.test>
To: test@mail.test
Subject: dots

.
..
.leading dot
...three
middle . dot
.
EOF
  {
    printf 'From: Sender <sender@mail.test>\nTo: test@mail.test\nSubject: large\n\n'
    awk 'BEGIN { for (i = 0; i < 14000; i++) printf "%s%06d %s\n", (i % 50 == 0 ? "." : ""), i, "the quick brown fox jumps over the lazy dog, line of a large message" }'
  } | write_message "$cur/1000000003.M3P1.quillbox:2,"
  write_message "$cur/1000000004.M4P1.quillbox:2," <<'EOF'
From: Sender <sender@mail.test>
To: test@mail.test
Subject: headers only
EOF
}

case $command in
stop)
  stop
  ;;
start)
  # The mail processes run as nobody and must reach the maildir under ROOT.
  if (( (8#$(stat -c %a "$root") & 1) == 0 )); then
    echo "dovecot.sh: $root must be searchable by others (chmod 755)" >&2
    exit 1
  fi
  stop
  rm -rf "$base"
  mkdir -p "$base/run" "$base/state" "$base/log"
  maildir=$base/mail/test/Maildir
  mkdir -p "$maildir/cur" "$maildir/new" "$maildir/tmp"
  fixtures "$maildir/cur"
  chown -R 65534:65534 "$base/mail"
  port=$(free_port)
  echo 'test:{PLAIN}secret' > "$base/users"
  chmod 644 "$base/users"
  cat > "$conf" <<EOF
protocols = pop3
listen = 127.0.0.1
base_dir = $base/run
state_dir = $base/state
instance_name = quillbox-test-$port
log_path = $base/log/dovecot.log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_failure_delay = 0
# mail processes may not run as root; the test user maps to nobody:nogroup
first_valid_uid = 1
last_valid_uid = 0
first_valid_gid = 1
mail_location = maildir:$base/mail/%u/Maildir
namespace inbox {
  inbox = yes
}
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $base/users
}
userdb {
  driver = static
  args = uid=65534 gid=65534 home=$base/mail/%u
}
service pop3-login {
  inet_listener pop3 {
    address = 127.0.0.1
    port = $port
  }
  inet_listener pop3s {
    port = 0
  }
}
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
pop3_uidl_format = %08Xu%08Xv
# keep the message files byte-identical: no flags written back after RETR
pop3_no_flag_updates = yes
EOF
  # Dovecot daemonises; it must not hold the caller's stdout, or a reader of it hangs.
  dovecot -c "$conf" </dev/null >/dev/null 2>>"$base/log/start.log" || {
    cat "$base/log/start.log" "$base/log/dovecot.log" >&2 2>/dev/null || true
    exit 1
  }
  for _ in $(seq 100); do
    /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2).close()" 2>/dev/null && break
    sleep 0.05
  done
  echo "export QUILLBOX_TEST_POP3_HOST=127.0.0.1"
  echo "export QUILLBOX_TEST_POP3_PORT=$port"
  echo "export QUILLBOX_TEST_POP3_USER=test"
  echo "export QUILLBOX_TEST_POP3_PASS=secret"
  echo "export QUILLBOX_TEST_POP3_MAILDIR=$maildir"
  ;;
*)
  echo "usage: $0 start|stop ROOT" >&2
  exit 2
  ;;
esac
