#!/usr/bin/env bash
# POP3 figures side by side, from one run against one private Dovecot on loopback:
#   - the check (connect, greeting, USER, PASS, STAT) by Quillbox's CPopSession and by a
#     bare client doing the same round trips, each built natively and for Windows (run
#     under Wine), by `mpop --status-only` and by `fetchmail --check`;
#   - RETR of a 20 MB message by CPopSession::Retrieve and by a bare client that reads
#     and discards it, natively and under Wine.
# The session and the bare client take turns in one process; each is compared with the
# bare client of its platform, the peers (processes of their own) with the native one.
#   bench/pop3-check.sh [CHECKS [RETRIEVES]]      defaults: 200 checks, 5 retrieves
# Builds pop3_bench in the "linux" and "windows" presets first. Needs root (Dovecot).
set -euo pipefail
. "$(dirname "$0")/common.sh"
checks=${1:-200}
retrieves=${2:-5}

bench_build pop3_bench
bench_start pop3
host=$QUILLBOX_TEST_POP3_HOST port=$QUILLBOX_TEST_POP3_PORT
user=$QUILLBOX_TEST_POP3_USER pass=$QUILLBOX_TEST_POP3_PASS

# The 20 MB message, in place before the first login so the server numbers it last.
cur=$QUILLBOX_TEST_POP3_MAILDIR/cur
big=$cur/2000000000.M1P1.bench:2,
{
  printf 'From: Sender <sender@mail.test>\r\nTo: test@mail.test\r\nSubject: 20 MB\r\n\r\n'
  awk 'BEGIN { line = sprintf("%076d", 0); for (i = 0; i < 20 * 1024 * 1024 / 78; i++) printf "%s%s\r\n", (i % 100 == 0 ? "." : ""), line }'
} > "$big"
chown 65534:65534 "$big"
message=$(ls "$cur" | sort | grep -n '\.bench:' | cut -d: -f1)
size=$(stat -c %s "$big")

# Peers' configurations, mode 0600 as they demand.
(umask 077
cat > "$work/mpoprc" <<EOF2
account bench
host $host
port $port
user $user
password $pass
tls off
auth user
keep on
only_new off
uidls_file $work/mpop-uidls
delivery mbox /dev/null
account default : bench
EOF2
cat > "$work/fetchmailrc" <<EOF2
set no syslog
poll $host protocol POP3 service $port auth password
  user "$user" password "$pass" keep fetchall no rewrite sslproto ""
EOF2
)

# Wall time of running a command N times, in seconds; fails on an unexpected exit code.
time_runs() {
  local n=$1 ok=$2
  shift 2
  local start end code
  start=$(date +%s.%N)
  for ((i = 0; i < n; i++)); do
    code=0
    "$@" >/dev/null 2>&1 || code=$?
    [[ " $ok " == *" $code "* ]] || { echo "bench: '$*' exited $code" >&2; "$@" >&2 || true; exit 1; }
  done
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }'
}

read -r _ ql_check _ bl_check < <("$linux_bench/pop3_bench" check "$host" "$port" "$user" "$pass" "$checks")
read -r _ ql_retr _ bl_retr < <("$linux_bench/pop3_bench" retrieve "$host" "$port" "$user" "$pass" "$message" "$retrieves")
if [ -n "$windows_bench" ]; then
  read -r _ qw_check _ bw_check < <("$wine_run" "$windows_bench/pop3_bench.exe" check "$host" "$port" "$user" "$pass" "$checks" </dev/null | tr -d '\r')
  read -r _ qw_retr _ bw_retr < <("$wine_run" "$windows_bench/pop3_bench.exe" retrieve "$host" "$port" "$user" "$pass" "$message" "$retrieves" </dev/null | tr -d '\r')
fi
mpop_check=$(time_runs "$checks" 0 mpop -C "$work/mpoprc" --status-only)
# fetchmail --check exits 0 when mail waits, 1 when there is none. Its lock is a file of
# this run: run as root, it would take the machine's one and meet other runs there.
fetchmail_check=$(FETCHMAILHOME=$work time_runs "$checks" "0 1" fetchmail --check --pidfile "$work/fetchmail.pid" -f "$work/fetchmailrc")

row() {  # label total count bare
  awk -v l="$1" -v t="$2" -v n="$3" -v b="$4" 'BEGIN { printf "  %-40s %9.3f s %10.2f ms %8.2fx\n", l, t, 1000 * t / n, t / b }'
}
echo "POP3 check (connect, greeting, USER, PASS, STAT) x $checks, $(dovecot --version | cut -d' ' -f1) Dovecot on $host:$port"
printf '  %-40s %11s %13s %9s\n' client total "per check" "vs bare"
row "bare client, native" "$bl_check" "$checks" "$bl_check"
row "Quillbox CPopSession, Linux build" "$ql_check" "$checks" "$bl_check"
if [ -n "$windows_bench" ]; then
  row "bare Win32 client under Wine" "$bw_check" "$checks" "$bw_check"
  row "Quillbox CPopSession, Windows build" "$qw_check" "$checks" "$bw_check"
fi
row "mpop --status-only" "$mpop_check" "$checks" "$bl_check"
row "fetchmail --check" "$fetchmail_check" "$checks" "$bl_check"
echo "RETR of a $size-byte message x $retrieves"
printf '  %-40s %11s %13s %9s\n' client total "per RETR" "vs bare"
row "bare RETR-and-discard, native" "$bl_retr" "$retrieves" "$bl_retr"
row "Quillbox CPopSession::Retrieve, Linux" "$ql_retr" "$retrieves" "$bl_retr"
if [ -n "$windows_bench" ]; then
  row "bare RETR-and-discard under Wine" "$bw_retr" "$retrieves" "$bw_retr"
  row "Quillbox CPopSession::Retrieve, Windows" "$qw_retr" "$retrieves" "$bw_retr"
fi
echo "Targets: check <= 1.1x the bare client of its platform, Retrieve <= 1.2x."
