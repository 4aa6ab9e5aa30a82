#!/usr/bin/env bash
# A private Postfix SMTP server on a free 127.0.0.1 port, all state under ROOT/postfix.
#   scripts/servers/postfix.sh start ROOT   prints the export lines the tests read
#   scripts/servers/postfix.sh stop ROOT
# Mail for any address @mail.test is delivered into one maildir,
# MAILDIR/catchall/Maildir/new, owned by nobody; each file's first lines name its
# recipient ("X-Original-To: ADDRESS"), so tests that use addresses of their own find
# their messages. Any other domain is refused at RCPT ("554 5.7.1 Relay access denied").
# Nothing ever leaves the machine. ROOT must be mode 0755: the delivery agent runs as
# nobody.
set -euo pipefail
command=${1:?start or stop}
root=$(cd "${2:?root directory}" && pwd)
base=$root/postfix
etc=$base/etc
spool=$base/spool

alive() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || echo gone)
  [ "$state" != gone ] && [ "$state" != Z ]
}

stop() {
  local pidfile=$spool/pid/master.pid pid
  [ -f "$pidfile" ] || return 0
  pid=$(tr -d ' ' < "$pidfile")
  # "postfix stop" of an instance that is not running costs a second: ask only a live one.
  alive "$pid" || return 0
  postfix -c "$etc" stop >/dev/null 2>&1 || true
  # The master may linger as a zombie for a moment: wait for a real exit.
  for _ in $(seq 100); do
    alive "$pid" || break
    sleep 0.05
  done
}

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The queue as "postfix start" would create it, so that a quick start can skip its
# integrity checks (about 0.1 s instead of 0.7 s).
make_queue() {
  local d
  for d in active bounce corrupt defer deferred flush hold incoming private saved trace; do
    mkdir -m 700 "$spool/$d"
    chown postfix "$spool/$d"
  done
  mkdir -m 730 "$spool/maildrop"
  mkdir -m 710 "$spool/public"
  chown postfix:postdrop "$spool/maildrop" "$spool/public"
  mkdir -m 755 "$spool/pid"
  touch "$spool/quick-start"
}

case $command in
stop)
  stop
  ;;
start)
  stop
  rm -rf "$base"
  mkdir -p "$etc" "$spool" "$base/data" "$base/log" "$base/mail"
  chmod 755 "$root" "$base"
  chown postfix:postfix "$base/data"
  chown 65534:65534 "$base/mail"
  make_queue
  port=$(free_port)
  cat > "$etc/main.cf" <<EOF
# Private Postfix instance: SMTP on 127.0.0.1:$port, virtual(8) maildir delivery.
compatibility_level = 3.6
queue_directory = $spool
data_directory = $base/data
maillog_file = $base/log/postfix.log
maillog_file_prefixes = $base/log
mail_owner = postfix
setgid_group = postdrop
myhostname = mail.localdomain
mydomain = localdomain
myorigin = \$myhostname
mydestination =
inet_interfaces = loopback-only
inet_protocols = ipv4
mynetworks = 127.0.0.0/8
smtpd_banner = \$myhostname ESMTP test-postfix
# only @mail.test is accepted; any other domain gets "554 5.7.1 Relay access denied"
smtpd_relay_restrictions = reject_unauth_destination
alias_maps =
alias_database =
local_recipient_maps =
biff = no
# every recipient @mail.test lands in one maildir owned by nobody:nogroup
virtual_mailbox_domains = mail.test
virtual_mailbox_base = $base/mail
virtual_mailbox_maps = texthash:$etc/vmailbox
virtual_uid_maps = static:65534
virtual_gid_maps = static:65534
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
EOF
  echo '@mail.test    catchall/Maildir/' > "$etc/vmailbox"
  cat > "$etc/master.cf" <<EOF
# service type  private unpriv  chroot  wakeup  maxproc command
127.0.0.1:$port inet n  -       n       -       -       smtpd
pickup    unix  n       -       n       60      1       pickup
cleanup   unix  n       -       n       -       0       cleanup
qmgr      unix  n       -       n       300     1       qmgr
rewrite   unix  -       -       n       -       -       trivial-rewrite
bounce    unix  -       -       n       -       0       bounce
defer     unix  -       -       n       -       0       bounce
trace     unix  -       -       n       -       0       bounce
verify    unix  -       -       n       -       1       verify
flush     unix  n       -       n       1000?   0       flush
proxymap  unix  -       -       n       -       -       proxymap
showq     unix  n       -       n       -       -       showq
error     unix  -       -       n       -       -       error
retry     unix  -       -       n       -       -       error
discard   unix  -       -       n       -       -       discard
local     unix  -       n       n       -       -       local
virtual   unix  -       n       n       -       -       virtual
anvil     unix  -       -       n       -       1       anvil
scache    unix  -       -       n       -       1       scache
postlog   unix-dgram n  -       n       -       1       postlogd
EOF
  # Postfix rereads a configuration file that is only seconds old: make it look settled.
  touch -d '-10 sec' "$etc"/*
  postfix -c "$etc" start </dev/null >/dev/null 2>>"$base/log/start.log" || {
    cat "$base/log/start.log" "$base/log/postfix.log" >&2 2>/dev/null || true
    exit 1
  }
  for _ in $(seq 100); do
    /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2).close()" 2>/dev/null && break
    sleep 0.05
  done
  echo "export QUILLBOX_TEST_SMTP_HOST=127.0.0.1"
  echo "export QUILLBOX_TEST_SMTP_PORT=$port"
  echo "export QUILLBOX_TEST_SMTP_MAILDIR=$base/mail"
  ;;
*)
  echo "usage: $0 start|stop ROOT" >&2
  exit 2
  ;;
esac
