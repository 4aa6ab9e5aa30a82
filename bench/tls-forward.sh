#!/usr/bin/env bash
# Forwarding figures with both legs over TLS, side by side, from one run against the
# private TLS servers on loopback (scripts/servers/tls.sh: Dovecot POP3 on its
# implicit-TLS port, Postfix in wrapper mode with SASL): every message of a mailbox of
# 200 messages of 100 KB retrieved and sent on, by
#   - Quillbox's check (CMainDlg::RunCheck, both security settings SSL/TLS, SMTP login),
#   - mpop --keep over TLS, delivering into msmtp over TLS,
#   - the raw TLS limit: a bare TLS RETR-and-discard client plus a bare TLS SMTP sender
#     of the same (dot-stuffed) bytes, one after the other.
# Every client verifies the servers' certificates against the test CA. Each runs under
# /usr/bin/time -v; the server delivers everything before the next client starts. The
# servers' logs give the TLS sessions Quillbox opened (one per leg).
#   bench/tls-forward.sh [ROUNDS [COUNT [SIZE]]]   defaults 5, 200, 102400; medians (mpop,
#                                                  some 35 s a run, runs in the first round only)
# Builds tls_forward_bench in the "linux" preset (optimised) first. Needs root.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
rounds=${1:-5}
count=${2:-200}
size=${3:-$((100 * 1024))}

cmake --preset linux >/dev/null
cmake --build build/linux --target tls_forward_bench >/dev/null
bench=$here/build/linux/bench/tls_forward_bench

root=$(mktemp -d /tmp/quillbox-bench.XXXXXX)
chmod 755 "$root"
trap '"$here/scripts/servers/tls.sh" stop "$root" >/dev/null 2>&1; rm -rf "$root"' EXIT
eval "$("$here/scripts/servers/tls.sh" start "$root")"
export SSL_CERT_FILE=$QUILLBOX_TEST_TLS_CA
host=localhost
pop_port=$QUILLBOX_TEST_TLS_POP3S_PORT smtp_port=$QUILLBOX_TEST_TLS_SMTPS_PORT
user=$QUILLBOX_TEST_TLS_USER pass=$QUILLBOX_TEST_TLS_PASS
cur=$QUILLBOX_TEST_TLS_POP3_MAILDIR/cur
delivered=$QUILLBOX_TEST_TLS_SMTP_MAILDIR/new
spool=$root/tls/postfix/spool
dovecot_log=$root/tls/dovecot-good/log/dovecot.log
postfix_log=$root/tls/log/postfix.log
work=$root/bench
mkdir -m 700 "$work"

# The mailbox: CR LF lines of 78 bytes, one in every hundred beginning with a dot.
rm -f "$cur"/*
awk -v n=$((size / 80)) 'BEGIN { line = sprintf("%076d", 0); for (i = 0; i < n; i++) printf "%s%s\r\n", (i % 100 == 0 ? "." : ""), line }' > "$work/body"
for ((i = 1; i <= count; i++)); do
  {
    printf 'From: Sender <sender@mail.test>\r\nTo: test@mail.test\r\nSubject: message %d\r\n\r\n' "$i"
    cat "$work/body"
  } > "$cur/$((1000000000 + i)).M${i}P1.bench:2,"
done
chown -R 65534:65534 "$cur"
bytes=$(stat -c %s "$(ls "$cur"/* | head -1)")

settle() {
  local label=$1 got queued
  for _ in $(seq 1200); do
    queued=$(find "$spool/incoming" "$spool/active" "$spool/maildrop" "$spool/deferred" -type f 2>/dev/null | wc -l)
    got=$(find "$delivered" -type f 2>/dev/null | wc -l)
    [ "$queued" -eq 0 ] && [ "$got" -ge "$count" ] && break
    sleep 0.05
  done
  got=$(find "$delivered" -type f 2>/dev/null | wc -l)
  [ "$got" -eq "$count" ] || { echo "bench: $label delivered $got of $count messages" >&2; exit 1; }
  find "$delivered" -type f -delete
}

measure() {
  local out=$work/time.txt
  /usr/bin/time -v -o "$out" "$@" >"$work/stdout.txt" 2>"$work/stderr.txt" || {
    echo "bench: '$*' failed" >&2
    cat "$work/stderr.txt" "$out" >&2
    exit 1
  }
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$out")
}

(umask 077
cat > "$work/msmtprc" <<EOF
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
EOF
cat > "$work/mpoprc" <<EOF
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
EOF
)

median() {
  sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
record() { echo "$3" >> "$work/$1.$2"; }
lines() { grep -c -e "$2" "$1" 2>/dev/null || true; }

# A login first, so that no client pays for the server's first scan of the mailbox.
"$bench" bare-pop "$host" "$pop_port" "$user" "$pass" 0 >/dev/null

for ((round = 1; round <= rounds; round++)); do
  pop_before=$(lines "$dovecot_log" "pop3-login: Info: Login: .*TLS")
  smtp_before=$(lines "$postfix_log" "smtpd.*: connect from")
  measure "$bench" quillbox "$host" "$pop_port" "$user" "$pass" "$host" "$smtp_port" quillbox@mail.test "$work/journal.log"
  record q wall "$wall"; record q work "$(cat "$work/stdout.txt")"
  if grep -q -e failed -e Unable "$work/journal.log"; then
    echo "bench: the check reported failures:" >&2
    cat "$work/journal.log" >&2
    exit 1
  fi
  settle Quillbox
  pop_sessions=$(( $(lines "$dovecot_log" "pop3-login: Info: Login: .*TLS") - pop_before ))
  smtp_sessions=$(( $(lines "$postfix_log" "smtpd.*: connect from") - smtp_before ))

  if [ "$round" -eq 1 ]; then
    measure mpop --keep -C "$work/mpoprc"
    record m wall "$wall"
    settle "mpop with msmtp"
  fi

  measure "$bench" bare-pop "$host" "$pop_port" "$user" "$pass" "$count"
  record rp wall "$wall"; record rp work "$(cat "$work/stdout.txt")"
  measure "$bench" bare-smtp "$host" "$smtp_port" "$user" "$pass" bare@mail.test $(ls "$cur"/* | sort)
  record rs wall "$wall"; record rs work "$(cat "$work/stdout.txt")"
  settle "bare TLS SMTP sender"
done
for c in q m rp rs; do
  for k in wall work; do
    [ -f "$work/$c.$k" ] && printf -v "${c}_${k}" '%s' "$(median "$work/$c.$k")"
  done
done
r_work=$(awk -v a="$rp_work" -v b="$rs_work" 'BEGIN { print a + b }')

echo "$count messages of $bytes bytes over TLS ($(openssl version | cut -d' ' -f1-2)), Dovecot $(dovecot --version | cut -d' ' -f1) to Postfix $(postconf -h mail_version) on loopback, median of $rounds rounds (mpop: one run)"
printf '  %-40s %9s %9s %10s\n' client wall work "vs raw"
row() {
  awk -v l="$1" -v w="$2" -v k="$3" -v r="$r_work" 'BEGIN {
    work = k == "" ? "" : sprintf("%7.2f s", k)
    ratio = sprintf("%9.2fx", (k == "" ? w : k) / r)
    printf "  %-40s %7.2f s %9s %10s\n", l, w, work, ratio
  }'
}
row "Quillbox check (RunCheck), TLS both legs" "$q_wall" "$q_work"
row "mpop --keep into msmtp, TLS" "$m_wall" ""
row "raw TLS limit: bare RETR-and-discard" "$rp_wall" "$rp_work"
row "      + bare TLS SMTP sender" "$rs_wall" "$rs_work"
echo "  raw TLS limit, work of both: $(awk -v r="$r_work" 'BEGIN { printf "%.2f", r }') s; Quillbox work / raw TLS limit: $(awk -v q="$q_work" -v r="$r_work" 'BEGIN { printf "%.2f", q / r }')x (target <= 1.3x); mpop wall / Quillbox wall: $(awk -v m="$m_wall" -v q="$q_wall" 'BEGIN { printf "%.1f", m / q }')x"
echo "  TLS sessions of Quillbox's last check: POP3 $pop_sessions, SMTP $smtp_sessions (one handshake each)"
