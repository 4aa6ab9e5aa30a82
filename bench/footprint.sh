#!/usr/bin/env bash
# The Linux program's footprint while it idles in the tray: quillbox with a profile that
# checks a private Dovecot every 60 s (interval 60 s), in a private desktop session
# (Xvfb, a session bus with the stand-in tray host), beside xbiff, the classic X mailbox
# watcher, looking at a mailbox file every 60 s on the same display. Over MINUTES it
# reads every second, from /proc, the resident memory and the context switches of every
# thread of each (voluntary ones are wakeups from sleep), and counts the seconds in which
# a process woke at all. The target is no wakeup between checks other than the check
# timer's: one busy second a minute.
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
peer=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$peer" ] && kill "$peer" 2>/dev/null || true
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
if command -v xbiff >/dev/null; then
  : >"$root/mbox"
  xbiff -update 60 -file "$root/mbox" >"$root/xbiff.out" 2>&1 &
  peer=$!
else
  echo "footprint: xbiff is missing (x11-apps); Quillbox alone" >&2
fi

# switches PID: voluntary and involuntary context switches summed over its threads.
switches() {
  awk '/^voluntary_ctxt_switches/ {v += $2} /^nonvoluntary_ctxt_switches/ {n += $2} END {print v + 0, n + 0}' \
    /proc/"$1"/task/*/status 2>/dev/null
}
# per_thread PID: "tid name voluntary" for each thread, to tell who wakes.
per_thread() {
  local task
  for task in /proc/"$1"/task/*; do
    echo "$(basename "$task") $(tr ' ' _ <"$task/comm") $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")"
  done
}
rss_kb() { awk '/^VmRSS/ {print $2}' /proc/"$1"/status; }
anon_kb() { awk '/^RssAnon/ {print $2}' /proc/"$1"/status; }
threads() { ls /proc/"$1"/task | wc -l; }

# Settle past start-up and the first check (60 s after start), then measure.
echo "footprint: settling 65 s (start-up and the first check)"
sleep 65
names=(quillbox)
pids=("$pid")
if [ -n "$peer" ]; then names+=(xbiff); pids+=("$peer"); fi
declare -a v0 n0 last busy peak
for i in "${!pids[@]}"; do
  read -r v0[i] n0[i] < <(switches "${pids[i]}")
  last[i]=${v0[i]}
  busy[i]=0
  peak[i]=0
  per_thread "${pids[i]}" >"$root/threads.$i.before"
done
echo "footprint: measuring $minutes min, a reading a second"
for ((second = 1; second <= minutes * 60; second++)); do
  sleep 1
  for i in "${!pids[@]}"; do
    read -r v n < <(switches "${pids[i]}")
    [ "$v" != "${last[i]}" ] && busy[i]=$((busy[i] + 1))
    last[i]=$v
    rss=$(rss_kb "${pids[i]}")
    [ "$rss" -gt "${peak[i]}" ] && peak[i]=$rss
  done
  if ((second % 60 == 0)); then
    echo "footprint: minute $((second / 60)): quillbox $((last[0] - v0[0])) wakeups in ${busy[0]} busy seconds so far"
  fi
done

per_minute() { awk -v d="$1" -v m="$minutes" 'BEGIN { printf "%.1f", d / m }'; }
echo
echo "Idle footprint, interval 60 s, $minutes min (per minute; a busy second is one in which"
echo "the process woke at least once; anon: the heap and stacks, the rest is mapped files):"
printf '  %-10s %10s %10s %10s %12s %11s %8s\n' program "RSS kB" "peak kB" "anon kB" "wakeups/min" "busy s/min" threads
for i in "${!pids[@]}"; do
  read -r v n < <(switches "${pids[i]}")
  printf '  %-10s %10d %10d %10d %12s %11s %8d\n' "${names[i]}" "$(rss_kb "${pids[i]}")" "${peak[i]}" \
    "$(anon_kb "${pids[i]}")" \
    "$(per_minute $((v - v0[i])))" "$(per_minute "${busy[i]}")" "$(threads "${pids[i]}")"
  per_thread "${pids[i]}" >"$root/threads.$i.after"
done
echo "  quillbox by thread (voluntary switches per minute):"
join "$root/threads.0.before" "$root/threads.0.after" 2>/dev/null |
  awk -v m="$minutes" '{ printf "    %-16s %6.1f\n", $2, ($5 - $3) / m }'
