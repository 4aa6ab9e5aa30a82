#!/usr/bin/env bash
# IMAP's raw limit, from one run against the private Dovecot IMAP of the imap set on
# loopback: what a bare client (bench/BareImapClient) takes, natively and, built for
# Windows, under Wine, for
#   - the check: connect, greeting, LOGIN, EXAMINE INBOX;
#   - fetching every message of a mailbox by UID (one "UID FETCH n (BODY.PEEK[])" each),
#     read and thrown away: 200 messages of 100 KB, then 5 of 20 MB.
# These are the figures an IMAP session of the program is compared with.
#   bench/imap-fetch.sh [CHECKS [ROUNDS]]      defaults: 200 checks, 3 rounds of fetching
# Builds imap_bench in the "linux" and "windows" presets first. Needs root (Dovecot).
set -euo pipefail
. "$(dirname "$0")/common.sh"
checks=${1:-200}
rounds=${2:-3}

bench_build imap_bench
bench_start imap
host=$QUILLBOX_TEST_IMAP_HOST port=$QUILLBOX_TEST_IMAP_PORT
user=$QUILLBOX_TEST_IMAP_USER pass=$QUILLBOX_TEST_IMAP_PASS

# bench ARGS...: "SECONDS BYTES" of the native run, then of the Windows one (or empty).
bench() {
  local native windows=""
  native=$("$linux_bench/imap_bench" "$@" | awk '{ print $2, $3 }')
  if [ -n "$windows_bench" ]; then
    windows=$("$wine_run" "$windows_bench/imap_bench.exe" "$@" </dev/null | tr -d '\r' | awk '{ print $2, $3 }')
  fi
  echo "$native" "$windows"
}

row() {  # label total count
  awk -v l="$1" -v t="$2" -v n="$3" 'BEGIN { printf "  %-36s %9.3f s %10.3f ms\n", l, t, 1000 * t / n }'
}

echo "IMAP raw limit, $(dovecot --version | cut -d' ' -f1) Dovecot on $host:$port"
printf '  %-36s %11s %13s\n' client total "per item"
read -r native_check _ windows_check _ < <(bench check "$host" "$port" "$user" "$pass" "$checks")
row "check x $checks, bare native" "$native_check" "$checks"
[ -z "$windows_bench" ] || row "check x $checks, bare Win32 under Wine" "$windows_check" "$checks"

# Each mailbox belongs to a user of its own (the set lets any name with its prefix in), so
# the server numbers its messages 1.. by file name.
set_number=1
for shape in "200 102400" "5 20971520"; do
  read -r count size <<<"$shape"
  box=${QUILLBOX_TEST_IMAP_SCRATCH_PREFIX}bench-$set_number
  home=$QUILLBOX_TEST_IMAP_MAIL/$box
  mkdir -p "$home/Maildir/cur" "$home/Maildir/new" "$home/Maildir/tmp"
  make_mailbox "$home/Maildir/cur" "$count" "$size" "$set_number"
  chown -R 65534:65534 "$home"
  set_number=$((set_number + 1))
  read -r native_fetch bytes windows_fetch _ < <(bench fetch "$host" "$port" "$box" "$QUILLBOX_TEST_IMAP_SCRATCH_PASS" "$count" "$rounds")
  messages=$((count * rounds))
  row "$count x $((size / 1024)) KB, bare native" "$native_fetch" "$messages"
  [ -z "$windows_bench" ] || row "$count x $((size / 1024)) KB, bare Win32 under Wine" "$windows_fetch" "$messages"
  echo "  (one round: $bytes bytes from the server; the time per message above)"
done
