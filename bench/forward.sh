#!/usr/bin/env bash
# Forwarding figures side by side, from one run against one private Dovecot and one
# private Postfix on loopback: every message of the mailbox retrieved by POP3 and sent
# on by SMTP, by
#   - Quillbox's check (CMainDlg::RunCheck with forwarding on, a process of its own),
#   - fetchmail --keep, forwarding to the SMTP server,
#   - mpop --keep, delivering into msmtp,
#   - the raw limit: a bare RETR-and-discard client plus a bare SMTP sender of the
#     same (dot-stuffed) bytes, one after the other.
# Two mailboxes: 200 messages of 100 KB and 5 messages of 20 MB. Each client runs under
# /usr/bin/time -v (wall time, peak memory); the server delivers everything before the
# next client starts.
#   bench/forward.sh [ROUNDS]      default 3; the figures are the medians
# Builds forward_bench in the "linux" preset (optimised) first. Needs root (the servers).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
rounds=${1:-3}

cmake --preset linux >/dev/null
cmake --build build/linux --target forward_bench >/dev/null
bench=$here/build/linux/bench/forward_bench

root=$(mktemp -d /tmp/quillbox-bench.XXXXXX)
chmod 755 "$root"
trap '"$here/scripts/servers.sh" stop "$root" >/dev/null 2>&1; rm -rf "$root"' EXIT
eval "$("$here/scripts/servers.sh" start "$root")"
pop_host=$QUILLBOX_TEST_POP3_HOST pop_port=$QUILLBOX_TEST_POP3_PORT
user=$QUILLBOX_TEST_POP3_USER pass=$QUILLBOX_TEST_POP3_PASS
smtp_host=$QUILLBOX_TEST_SMTP_HOST smtp_port=$QUILLBOX_TEST_SMTP_PORT
cur=$QUILLBOX_TEST_POP3_MAILDIR/cur
delivered=$QUILLBOX_TEST_SMTP_MAILDIR/catchall/Maildir/new
spool=$root/postfix/spool
work=$root/bench
mkdir -m 700 "$work"

# The mailbox: count messages of about size bytes, CR LF lines of 78 bytes, one in
# every hundred beginning with a dot. Each set has file names of its own: the server
# keeps what it learnt of a name (its size) in its index.
make_mailbox() {
  local count=$1 size=$2 set=$3
  rm -f "$cur"/*
  awk -v n=$((size / 80)) 'BEGIN { line = sprintf("%076d", 0); for (i = 0; i < n; i++) printf "%s%s\r\n", (i % 100 == 0 ? "." : ""), line }' > "$work/body"
  for ((i = 1; i <= count; i++)); do
    {
      printf 'From: Sender <sender@mail.test>\r\nTo: test@mail.test\r\nSubject: message %d\r\n\r\n' "$i"
      cat "$work/body"
    } > "$cur/$((1000000000 + i)).M${i}P${set}.bench:2,"
  done
  chown -R 65534:65534 "$cur"
}

# Waits until Postfix has delivered count messages and its queue is empty, then clears
# the delivered maildir for the next client.
settle() {
  local count=$1 label=$2
  for _ in $(seq 1200); do
    local queued
    queued=$(find "$spool/incoming" "$spool/active" "$spool/maildrop" "$spool/deferred" -type f 2>/dev/null | wc -l)
    local got
    got=$(find "$delivered" -type f 2>/dev/null | wc -l)
    [ "$queued" -eq 0 ] && [ "$got" -ge "$count" ] && break
    sleep 0.05
  done
  got=$(find "$delivered" -type f 2>/dev/null | wc -l)
  [ "$got" -eq "$count" ] || { echo "bench: $label delivered $got of $count messages" >&2; exit 1; }
  find "$delivered" -type f -delete
}

# Runs a command under /usr/bin/time -v; sets wall (seconds) and peak (kB).
measure() {
  local out=$work/time.txt
  /usr/bin/time -v -o "$out" "$@" >"$work/stdout.txt" 2>"$work/stderr.txt" || {
    echo "bench: '$*' failed" >&2
    cat "$work/stderr.txt" "$out" >&2
    exit 1
  }
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$out")
  peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$out")
}

# Peers' configurations, mode 0600 as they demand.
(umask 077
cat > "$work/fetchmailrc" <<EOF
set no syslog
poll $pop_host protocol POP3 service $pop_port auth password
  user "$user" password "$pass" keep fetchall no rewrite sslproto ""
  smtphost $smtp_host/$smtp_port smtpname "fetchmail@mail.test"
EOF
cat > "$work/msmtprc" <<EOF
account bench
host $smtp_host
port $smtp_port
from mpop@localhost
tls off
auth off
account default : bench
EOF
cat > "$work/mpoprc" <<EOF
account bench
host $pop_host
port $pop_port
user $user
password $pass
tls off
auth user
keep on
only_new off
uidls_file $work/mpop-uidls
delivery mda "msmtp -C $work/msmtprc -a bench -- mpop@mail.test"
account default : bench
EOF
)

# The median of the numbers in a file, one a line.
median() {
  sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# Keeps one figure of one client: record CLIENT NAME VALUE.
record() { echo "$3" >> "$work/$1.$2"; }

run_set() {
  local count=$1 size=$2 title=$3
  local wall peak
  make_mailbox "$count" "$size" "$4"
  rm -f "$work"/*.wall "$work"/*.work "$work"/*.peak
  local bytes
  bytes=$(stat -c %s "$(ls "$cur"/* | head -1)")

  # A login before the first client, so that no client pays for the server's first scan.
  "$bench" bare-pop "$pop_host" "$pop_port" "$user" "$pass" 0 >/dev/null

  # The clients take turns, round after round, so that each meets the servers in the
  # same states as the others.
  for ((round = 1; round <= rounds; round++)); do
    measure "$bench" quillbox "$pop_host" "$pop_port" "$user" "$pass" "$smtp_host" "$smtp_port" quillbox@mail.test "$work/journal.log"
    record q wall "$wall"; record q peak "$peak"; record q work "$(cat "$work/stdout.txt")"
    if grep -q -e failed -e Unable "$work/journal.log"; then
      echo "bench: the check reported failures:" >&2
      cat "$work/journal.log" >&2
      exit 1
    fi
    settle "$count" Quillbox

    FETCHMAILHOME=$work measure fetchmail --keep -f "$work/fetchmailrc"
    record f wall "$wall"; record f peak "$peak"
    settle "$count" fetchmail

    measure mpop --keep -C "$work/mpoprc"
    record m wall "$wall"; record m peak "$peak"
    settle "$count" mpop

    measure "$bench" bare-pop "$pop_host" "$pop_port" "$user" "$pass" "$count"
    record rp wall "$wall"; record rp peak "$peak"; record rp work "$(cat "$work/stdout.txt")"
    measure "$bench" bare-smtp "$smtp_host" "$smtp_port" bare@mail.test $(ls "$cur"/* | sort)
    record rs wall "$wall"; record rs peak "$peak"; record rs work "$(cat "$work/stdout.txt")"
    settle "$count" "bare SMTP sender"
  done
  for c in q f m rp rs; do
    for k in wall peak work; do
      [ -f "$work/$c.$k" ] && printf -v "${c}_${k}" '%s' "$(median "$work/$c.$k")"
    done
  done
  r_work=$(awk -v a="$rp_work" -v b="$rs_work" 'BEGIN { print a + b }')

  echo "$title: $count messages of $bytes bytes, Dovecot $(dovecot --version | cut -d' ' -f1) to Postfix $(postconf -h mail_version) on loopback, median of $rounds rounds"
  printf '  %-36s %9s %9s %12s %10s %12s\n' client "wall" "work" "peak memory" "vs raw" "vs Quillbox"
  row() {  # label wall work peak; work is the program's own timing of its POP3 and SMTP part
    awk -v l="$1" -v w="$2" -v k="$3" -v p="$4" -v r="$r_work" -v q="$q_wall" '
      BEGIN {
        work = k == "" ? "" : sprintf("%7.2f s", k)
        ratio = k == "" ? "" : sprintf("%9.2fx", k / r)
        printf "  %-36s %7.2f s %9s %9.1f MB %10s %11.2fx\n", l, w, work, p / 1024, ratio, w / q
      }'
  }
  row "Quillbox check (RunCheck)" "$q_wall" "$q_work" "$q_peak"
  row "fetchmail --keep to SMTP" "$f_wall" "" "$f_peak"
  row "mpop --keep into msmtp" "$m_wall" "" "$m_peak"
  row "raw limit: bare RETR-and-discard" "$rp_wall" "$rp_work" "$rp_peak"
  row "      + bare SMTP sender (preloaded)" "$rs_wall" "$rs_work" "$rs_peak"
  echo "  raw limit, work of both: $(awk -v r="$r_work" 'BEGIN { printf "%.2f", r }') s; Quillbox work / raw limit: $(awk -v q="$q_work" -v r="$r_work" 'BEGIN { printf "%.2f", q / r }')x; fetchmail wall / Quillbox wall: $(awk -v f="$f_wall" -v q="$q_wall" 'BEGIN { printf "%.1f", f / q }')x"
  if [ "$bytes" -ge $((1024 * 1024)) ]; then
    echo "  Quillbox peak memory $(awk -v p="$q_peak" 'BEGIN { printf "%.1f", p / 1024 }') MB; target for one message of this size: <= 1.2 x size + 5 MB = $(awk -v b="$bytes" 'BEGIN { printf "%.1f", (1.2 * b + 5 * 1048576) / 1048576 }') MB"
  fi
}

run_set 200 $((100 * 1024)) "200 x 100 KB" 1
run_set 5 $((20 * 1024 * 1024)) "5 x 20 MB" 2
echo "Targets: Quillbox <= 1.25x the raw limit on both sets; fetchmail >= 5x Quillbox on the 200 set."
