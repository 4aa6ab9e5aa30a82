#!/usr/bin/env bash
# The Linux program's footprint while it idles in the tray: quillbox with a profile that
# checks a private Dovecot every 60 s (interval 60 s), in a private desktop session
# (Xvfb, a session bus with the stand-in tray host). Over MINUTES it samples the resident
# memory and counts the wakeups: the context switches of every thread of the process
# from /proc (voluntary ones are wakeups from sleep). The target is no wakeup between
# checks other than the check timer's.
#   bench/footprint.sh [MINUTES [BUILD_DIR]]     defaults: 3 minutes, build/linux
# Builds the program in the "linux" preset first when BUILD_DIR is not given. Needs
# root (Dovecot).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-3}
if [ -n "${2:-}" ]; then
  build=$(cd "$2" && pwd)
else
  (cd "$here" && cmake --preset linux >/dev/null && cmake --build build/linux --target quillbox >/dev/null)
  build=$here/build/linux
fi
. "$here/scripts/qt-gui/desktop-session.sh"

root=$(mktemp -d /tmp/quillbox-footprint.XXXXXX)
chmod 755 "$root"
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  for ((i=${#session_pids[@]}-1; i>=0; i--)); do kill "${session_pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "$here/scripts/servers/dovecot.sh" stop "$root" >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap cleanup EXIT

eval "$("$here/scripts/servers/dovecot.sh" start "$root")"
start_desktop_session "$root"
mkdir -p "$root/config/Ferrowind" "$root/state" "$root/runtime"
chmod 700 "$root/runtime"
cat >"$root/config/Ferrowind/quillbox.conf" <<PROFILE
[Setting]
server=$QUILLBOX_TEST_POP3_HOST
portPOP=$QUILLBOX_TEST_POP3_PORT
user=$QUILLBOX_TEST_POP3_USER
pass=$QUILLBOX_TEST_POP3_PASS
timeout=60000
writelog=1
log-file=$root/journal.log
PROFILE
# The mailbox keeps its count, so after the first check (new mail, with its sound) every
# check is a plain login and STAT.
env XDG_CONFIG_HOME="$root/config" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/runtime" \
  PULSE_SERVER=unix:/nonexistent "$build/quillbox" >"$root/quillbox.out" 2>&1 &
pid=$!
"$here/scripts/qt-gui/sni-host.py" wait-item 10 >/dev/null

# switches: voluntary and involuntary context switches summed over the threads.
switches() {
  awk '/^voluntary_ctxt_switches/ {v += $2} /^nonvoluntary_ctxt_switches/ {n += $2} END {print v, n}' \
    /proc/"$pid"/task/*/status
}
rss_kb() { awk '/^VmRSS/ {print $2}' /proc/"$pid"/status; }
threads() { ls /proc/"$pid"/task | wc -l; }

# Settle past start-up and the first check (60 s after start), then measure whole minutes.
echo "footprint: settling 65 s (start-up and the first check)"
sleep 65
read -r v0 n0 < <(switches)
peak=0
echo "footprint: measuring $minutes min"
samples=()
for ((m = 1; m <= minutes; m++)); do
  read -r va na < <(switches)
  sleep 60
  read -r vb nb < <(switches)
  rss=$(rss_kb)
  [ "$rss" -gt "$peak" ] && peak=$rss
  samples+=("minute $m: $((vb - va)) voluntary + $((nb - na)) involuntary switches, RSS $rss kB")
  echo "footprint: ${samples[-1]}"
done
read -r v1 n1 < <(switches)
checks=$(( minutes ))
echo
echo "Quillbox idle in the tray (interval 60 s, $minutes min, $(threads) threads):"
printf '  resident memory      %6d kB (peak %d kB)\n' "$(rss_kb)" "$peak"
printf '  wakeups per minute   %6s (voluntary context switches, all threads)\n' \
  "$(awk -v d=$((v1 - v0)) -v m="$minutes" 'BEGIN { printf "%.1f", d / m }')"
printf '  involuntary          %6s per minute\n' "$(awk -v d=$((n1 - n0)) -v m="$minutes" 'BEGIN { printf "%.1f", d / m }')"
printf '  checks               %6d (one per minute)\n' "$checks"
