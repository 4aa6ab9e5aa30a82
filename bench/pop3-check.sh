#!/usr/bin/env bash
# POP3 figures side by side, from one run against one private Dovecot on loopback:
#   - the check (connect, greeting, USER, PASS, STAT) by Quillbox's CPopSession, by a
#     bare C++ client doing the same round trips, by `mpop --status-only` and by
#     `fetchmail --check`;
#   - RETR of a 20 MB message by CPopSession::Retrieve and by a bare client that reads
#     and discards it.
#   bench/pop3-check.sh [CHECKS [RETRIEVES]]      defaults: 200 checks, 5 retrieves
# Builds pop3_bench in the "linux" preset (optimised) first. Needs root (Dovecot).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
checks=${1:-200}
retrieves=${2:-5}

cmake --preset linux >/dev/null
cmake --build build/linux --target pop3_bench >/dev/null
bench=$here/build/linux/bench/pop3_bench

root=$(mktemp -d /tmp/quillbox-bench.XXXXXX)
chmod 755 "$root"
trap '"$here/scripts/servers/dovecot.sh" stop "$root"; rm -rf "$root"' EXIT
eval "$("$here/scripts/servers/dovecot.sh" start "$root")"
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
peers=$root/peers
mkdir -m 700 "$peers"
(umask 077
cat > "$peers/mpoprc" <<EOF
account bench
host $host
port $port
user $user
password $pass
tls off
auth user
keep on
only_new off
uidls_file $peers/mpop-uidls
delivery mbox /dev/null
account default : bench
EOF
cat > "$peers/fetchmailrc" <<EOF
set no syslog
poll $host protocol POP3 service $port auth password
  user "$user" password "$pass" keep fetchall no rewrite sslproto ""
EOF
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

read -r _ q_check _ b_check < <("$bench" check "$host" "$port" "$user" "$pass" "$checks")
mpop_check=$(time_runs "$checks" 0 mpop -C "$peers/mpoprc" --status-only)
# fetchmail --check exits 0 when mail waits, 1 when there is none.
fetchmail_check=$(FETCHMAILHOME=$peers time_runs "$checks" "0 1" fetchmail --check -f "$peers/fetchmailrc")
read -r _ q_retr _ b_retr < <("$bench" retrieve "$host" "$port" "$user" "$pass" "$message" "$retrieves")

row() {  # label total count bare
  awk -v l="$1" -v t="$2" -v n="$3" -v b="$4" 'BEGIN { printf "  %-32s %9.3f s %10.2f ms %8.2fx\n", l, t, 1000 * t / n, t / b }'
}
echo "POP3 check (connect, greeting, USER, PASS, STAT) x $checks, $(dovecot --version | cut -d' ' -f1) Dovecot on $host:$port"
printf '  %-32s %11s %13s %9s\n' client total "per check" "vs bare"
row "Quillbox CPopSession" "$q_check" "$checks" "$b_check"
row "bare C++ client" "$b_check" "$checks" "$b_check"
row "mpop --status-only" "$mpop_check" "$checks" "$b_check"
row "fetchmail --check" "$fetchmail_check" "$checks" "$b_check"
echo "RETR of a $size-byte message x $retrieves"
printf '  %-32s %11s %13s %9s\n' client total "per RETR" "vs bare"
row "Quillbox CPopSession::Retrieve" "$q_retr" "$retrieves" "$b_retr"
row "bare RETR-and-discard client" "$b_retr" "$retrieves" "$b_retr"
echo "Targets: check <= 1.2x bare, Retrieve <= 1.2x bare."
