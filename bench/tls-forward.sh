#!/usr/bin/env bash
# Forwarding figures with both legs over TLS, side by side, from one run against the
# private TLS servers on loopback (Dovecot POP3 on its implicit-TLS port, Postfix in
# wrapper mode with SASL): every message of a mailbox of 200 messages of 100 KB
# retrieved and sent on, by
#   - the raw TLS limit: a bare TLS RETR-and-discard client plus a bare TLS SMTP sender of
#     the same (dot-stuffed) bytes, one after the other: natively over OpenSSL and, built
#     for Windows, over SChannel under Wine;
#   - Quillbox's check (CMainDlg::RunCheck, both security settings SSL/TLS, SMTP login),
#     the Windows build under Wine and the Linux build;
#   - mpop --keep over TLS, delivering into msmtp over TLS.
# Every client verifies the servers' certificates against the test CA. Each runs under
# /usr/bin/time -v; the server delivers everything before the next client starts. "work"
# is a program's own timing; each build is compared with the raw limit of its platform,
# mpop (wall time) with the native one. The servers' logs give the TLS sessions of
# Quillbox's last check (one per leg).
#   bench/tls-forward.sh [ROUNDS [COUNT [SIZE]]]   defaults 5, 200, 102400; medians (mpop,
#                                                  some 35 s a run, runs in the first round only)
# Builds tls_forward_bench in the "linux" and "windows" presets first. Needs root.
set -euo pipefail
. "$(dirname "$0")/common.sh"
rounds=${1:-5}
count=${2:-200}
size=${3:-$((100 * 1024))}

bench_build tls_forward_bench
bench_start tls
export SSL_CERT_FILE=$QUILLBOX_TEST_TLS_CA
if [ -n "$windows_bench" ]; then
  "$wine_run" "$windows_bench/tls_forward_bench.exe" trust-ca "$(wine_path "$QUILLBOX_TEST_TLS_CA")" </dev/null
fi
host=localhost
pop_port=$QUILLBOX_TEST_TLS_POP3S_PORT smtp_port=$QUILLBOX_TEST_TLS_SMTPS_PORT
user=$QUILLBOX_TEST_TLS_USER pass=$QUILLBOX_TEST_TLS_PASS
cur=$QUILLBOX_TEST_TLS_POP3_MAILDIR/cur
delivered=$QUILLBOX_TEST_TLS_SMTP_MAILDIR/new
dovecot_log=$root/tls/dovecot-good/log/dovecot.log
postfix_log=$root/tls/log/postfix.log

make_mailbox "$cur" "$count" "$size" 1
bytes=$(stat -c %s "$work/messages/0001.eml")
native_messages=$(ls "$work"/messages/*.eml)
windows_messages=
for m in $native_messages; do windows_messages+=" $(wine_path "$m")"; done

(umask 077
cat > "$work/msmtprc" <<EOF2
account bench
host $host
port $smtp_port
from mpop@localhost
tls on
tls_starttls off
tls_trust_file $QUILLBOX_TEST_TLS_CA
auth on
user $user
password $pass
account default : bench
EOF2
cat > "$work/mpoprc" <<EOF2
account bench
host $host
port $pop_port
user $user
password $pass
tls on
tls_starttls off
tls_trust_file $QUILLBOX_TEST_TLS_CA
auth user
keep on
only_new off
uidls_file $work/mpop-uidls
delivery mda "msmtp -C $work/msmtprc -a bench -- mpop@mail.test"
account default : bench
EOF2
)
lines() { grep -c -e "$2" "$1" 2>/dev/null || true; }

# One check, its figures kept under client name $1: the journal $2, then the program.
quillbox_check() {
  local client=$1 journal=$2
  shift 2
  pop_before=$(lines "$dovecot_log" "pop3-login: Info: Login: .*TLS")
  smtp_before=$(lines "$postfix_log" "smtpd.*: connect from")
  measure "$@" quillbox "$host" "$pop_port" "$user" "$pass" "$host" "$smtp_port" quillbox@mail.test "$journal"
  record "$client" wall "$wall"; record "$client" work "$(head -1 "$work/stdout.txt")"
  if grep -q -e failed -e Unable "$work/journal.log"; then
    echo "bench: the check reported failures:" >&2
    cat "$work/journal.log" >&2
    exit 1
  fi
  settle "$count" "$delivered" "Quillbox ($client)"
  pop_sessions=$(( $(lines "$dovecot_log" "pop3-login: Info: Login: .*TLS") - pop_before ))
  smtp_sessions=$(( $(lines "$postfix_log" "smtpd.*: connect from") - smtp_before ))
}

raw_limit() {
  local client=$1 messages=$2
  shift 2
  measure "$@" bare-pop "$host" "$pop_port" "$user" "$pass" "$count"
  record "$client" pop "$(cat "$work/stdout.txt")"
  measure "$@" bare-smtp "$host" "$smtp_port" "$user" "$pass" bare@mail.test $messages
  record "$client" smtp "$(cat "$work/stdout.txt")"
  settle "$count" "$delivered" "bare TLS SMTP sender ($client)"
}

# A login first, so that no client pays for the server's first scan of the mailbox.
"$linux_bench/tls_forward_bench" bare-pop "$host" "$pop_port" "$user" "$pass" 0 >/dev/null

for ((round = 1; round <= rounds; round++)); do
  raw_limit rn "$native_messages" "$linux_bench/tls_forward_bench"
  if [ -n "$windows_bench" ]; then
    raw_limit rw "$windows_messages" "$wine_run" "$windows_bench/tls_forward_bench.exe"
    quillbox_check qw "$(wine_path "$work/journal.log")" "$wine_run" "$windows_bench/tls_forward_bench.exe"
    qw_sessions="POP3 $pop_sessions, SMTP $smtp_sessions"
  fi
  quillbox_check ql "$work/journal.log" "$linux_bench/tls_forward_bench"
  ql_sessions="POP3 $pop_sessions, SMTP $smtp_sessions"
  if [ "$round" -eq 1 ]; then
    measure mpop --keep -C "$work/mpoprc"
    record m wall "$wall"
    settle "$count" "$delivered" "mpop with msmtp"
  fi
done
medians rn rw ql qw m -- wall work pop smtp
rn_work=$(awk -v a="$rn_pop" -v b="$rn_smtp" 'BEGIN { print a + b }')
[ -n "$windows_bench" ] && rw_work=$(awk -v a="$rw_pop" -v b="$rw_smtp" 'BEGIN { print a + b }')

echo "$count messages of $bytes bytes over TLS ($(openssl version | cut -d' ' -f1-2); SChannel of Wine $(wine --version | sed 's/^wine-//')), Dovecot $(dovecot --version | cut -d' ' -f1) to Postfix $(postconf -h mail_version) on loopback, median of $rounds rounds (mpop: one run)"
printf '  %-44s %9s %9s %12s %9s\n' client wall work "vs its raw" "vs Linux"
row() {  # label wall work raw
  awk -v l="$1" -v w="$2" -v k="$3" -v r="$4" -v q="$ql_work" 'BEGIN {
    wall = w == "" ? "" : sprintf("%7.2f s", w)
    work = k == "" ? "" : sprintf("%7.2f s", k)
    t = k == "" ? w : k
    printf "  %-44s %9s %9s %11.2fx %8.2fx\n", l, wall, work, t / r, t / q
  }'
}
row "raw TLS limit, native (bare OpenSSL clients)" "" "$rn_work" "$rn_work"
[ -n "$windows_bench" ] && row "raw TLS limit under Wine (bare SChannel)" "" "$rw_work" "$rw_work"
[ -n "$windows_bench" ] && row "Quillbox, Windows build under Wine" "$qw_wall" "$qw_work" "$rw_work"
row "Quillbox, Linux build" "$ql_wall" "$ql_work" "$rn_work"
row "mpop --keep into msmtp, TLS (wall)" "$m_wall" "" "$rn_work"
echo "  TLS sessions of the last check: Linux build $ql_sessions${windows_bench:+; Windows build $qw_sessions} (one handshake each)"
echo "Targets: the Windows build <= 1.25x the raw TLS limit under Wine, the Linux build <= 1.1x the native one."
