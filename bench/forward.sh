#!/usr/bin/env bash
# Forwarding figures side by side, from one run against one private Dovecot and one
# private Postfix on loopback: every message of the mailbox retrieved by POP3 and sent
# on by SMTP, by
#   - the raw limit: a bare RETR-and-discard client plus a bare SMTP sender of the same
#     (dot-stuffed) bytes, one after the other, native and, built for Windows, under Wine;
#   - Quillbox's check (CMainDlg::RunCheck with forwarding on, a process of its own), the
#     Windows build under Wine and the Linux build;
#   - fetchmail --keep, forwarding to the SMTP server;
#   - mpop --keep, delivering into msmtp.
# Two mailboxes: 200 messages of 100 KB and 5 messages of 20 MB. Each client runs under
# /usr/bin/time -v (wall time, peak memory); the server delivers everything before the
# next client starts. "work" is a program's own timing of its POP3 and SMTP part (Wine's
# start and the process's set-up left out); each build is compared with the raw limit of
# its own platform, the peers (wall time) with the native one.
#   bench/forward.sh [ROUNDS]      default 3; the figures are the medians
# Builds forward_bench in the "linux" and "windows" presets first. Needs root (the servers).
set -euo pipefail
. "$(dirname "$0")/common.sh"
rounds=${1:-3}

bench_build forward_bench
bench_start pop3 smtp
pop_host=$QUILLBOX_TEST_POP3_HOST pop_port=$QUILLBOX_TEST_POP3_PORT
user=$QUILLBOX_TEST_POP3_USER pass=$QUILLBOX_TEST_POP3_PASS
smtp_host=$QUILLBOX_TEST_SMTP_HOST smtp_port=$QUILLBOX_TEST_SMTP_PORT
cur=$QUILLBOX_TEST_POP3_MAILDIR/cur
delivered=$QUILLBOX_TEST_SMTP_MAILDIR/catchall/Maildir/new

# Peers' configurations, mode 0600 as they demand.
(umask 077
cat > "$work/fetchmailrc" <<EOF2
set no syslog
poll $pop_host protocol POP3 service $pop_port auth password
  user "$user" password "$pass" keep fetchall no rewrite sslproto ""
  smtphost $smtp_host/$smtp_port smtpname "fetchmail@mail.test"
EOF2
cat > "$work/msmtprc" <<EOF2
account bench
host $smtp_host
port $smtp_port
from mpop@localhost
tls off
auth off
account default : bench
EOF2
cat > "$work/mpoprc" <<EOF2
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
EOF2
)

# One check, its figures kept under client name $1: the journal $2, then the program
# (native, or $wine_run and a Windows one).
quillbox_check() {
  local client=$1 journal=$2
  shift 2
  measure "$@" quillbox "$pop_host" "$pop_port" "$user" "$pass" "$smtp_host" "$smtp_port" quillbox@mail.test "$journal"
  record "$client" wall "$wall"; record "$client" peak "$peak"; record "$client" work "$(head -1 "$work/stdout.txt")"
  record "$client" growth "$(sed -n 2p "$work/stdout.txt")"
  if grep -q -e failed -e Unable "$work/journal.log"; then
    echo "bench: the check reported failures:" >&2
    cat "$work/journal.log" >&2
    exit 1
  fi
  settle "$count" "$delivered" "Quillbox ($client)"
}

# The raw limit of one platform: bare RETR-and-discard, then the bare SMTP sender.
raw_limit() {
  local client=$1 messages=$2
  shift 2
  measure "$@" bare-pop "$pop_host" "$pop_port" "$user" "$pass" "$count"
  record "$client" pop "$(cat "$work/stdout.txt")"
  measure "$@" bare-smtp "$smtp_host" "$smtp_port" bare@mail.test $messages
  record "$client" smtp "$(cat "$work/stdout.txt")"
  settle "$count" "$delivered" "bare SMTP sender ($client)"
}

run_set() {
  local count=$1 size=$2 title=$3 set=$4
  make_mailbox "$cur" "$count" "$size" "$set"
  rm -f "$work"/*.wall "$work"/*.work "$work"/*.peak "$work"/*.growth "$work"/*.pop "$work"/*.smtp
  local bytes native_messages windows_messages=
  bytes=$(stat -c %s "$work/messages/0001.eml")
  native_messages=$(ls "$work"/messages/*.eml)
  for m in $native_messages; do windows_messages+=" $(wine_path "$m")"; done

  # A login before the first client, so that no client pays for the server's first scan.
  "$linux_bench/forward_bench" bare-pop "$pop_host" "$pop_port" "$user" "$pass" 0 >/dev/null

  # The clients take turns, round after round, so that each meets the servers in the
  # same states as the others.
  for ((round = 1; round <= rounds; round++)); do
    raw_limit rn "$native_messages" "$linux_bench/forward_bench"
    quillbox_check ql "$work/journal.log" "$linux_bench/forward_bench"
    if [ -n "$windows_bench" ]; then
      raw_limit rw "$windows_messages" "$wine_run" "$windows_bench/forward_bench.exe"
      quillbox_check qw "$(wine_path "$work/journal.log")" "$wine_run" "$windows_bench/forward_bench.exe"
    fi
    FETCHMAILHOME=$work measure fetchmail --keep --pidfile "$work/fetchmail.pid" -f "$work/fetchmailrc"
    record f wall "$wall"; record f peak "$peak"
    settle "$count" "$delivered" fetchmail
    measure mpop --keep -C "$work/mpoprc"
    record m wall "$wall"; record m peak "$peak"
    settle "$count" "$delivered" mpop
  done
  medians rn rw ql qw f m -- wall work peak growth pop smtp
  rn_work=$(awk -v a="$rn_pop" -v b="$rn_smtp" 'BEGIN { print a + b }')
  [ -n "$windows_bench" ] && rw_work=$(awk -v a="$rw_pop" -v b="$rw_smtp" 'BEGIN { print a + b }')

  echo "$title: $count messages of $bytes bytes, Dovecot $(dovecot --version | cut -d' ' -f1) to Postfix $(postconf -h mail_version) on loopback, median of $rounds rounds"
  printf '  %-40s %9s %9s %12s %12s %9s\n' client "wall" "work" "peak memory" "vs its raw" "vs Linux"
  row() {  # label wall work peak raw: work is the program's own timing, raw its platform's limit
    awk -v l="$1" -v w="$2" -v k="$3" -v p="$4" -v r="$5" -v q="$ql_work" '
      BEGIN {
        wall = w == "" ? "" : sprintf("%7.2f s", w)
        work = k == "" ? "" : sprintf("%7.2f s", k)
        peak = p == "" ? "" : sprintf("%9.1f MB", p / 1024)
        t = k == "" ? w : k
        printf "  %-40s %9s %9s %12s %11.2fx %8.2fx\n", l, wall, work, peak, t / r, t / q
      }'
  }
  row "raw limit, native (bare POP3 + SMTP)" "" "$rn_work" "" "$rn_work"
  [ -n "$windows_bench" ] && row "raw limit under Wine (bare Win32 clients)" "" "$rw_work" "" "$rw_work"
  [ -n "$windows_bench" ] && row "Quillbox, Windows build under Wine" "$qw_wall" "$qw_work" "$qw_peak" "$rw_work"
  row "Quillbox, Linux build" "$ql_wall" "$ql_work" "$ql_peak" "$rn_work"
  row "fetchmail --keep to SMTP (wall)" "$f_wall" "" "$f_peak" "$rn_work"
  row "mpop --keep into msmtp (wall)" "$m_wall" "" "$m_peak" "$rn_work"
  if [ "$bytes" -ge $((1024 * 1024)) ]; then
    awk -v g="$ql_growth" -v b="$bytes" 'BEGIN { printf "  Linux build: memory grew by %.1f MB while forwarding (target <= 1.2 x message = %.1f MB)\n", g / 1024, 1.2 * b / 1048576 }'
    [ -n "$windows_bench" ] && awk -v g="$qw_growth" -v b="$bytes" 'BEGIN { printf "  Windows build: memory grew by %.1f MB while forwarding (target <= %.1f MB)\n", g / 1024, 1.2 * b / 1048576 }'
  fi
  return 0
}

run_set 200 $((100 * 1024)) "200 x 100 KB" 1
run_set 5 $((20 * 1024 * 1024)) "5 x 20 MB" 2
echo "Targets: the Windows build <= 1.25x the raw limit under Wine, the Linux build <= 1.1x the native one, on both sets."
