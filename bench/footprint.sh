#!/usr/bin/env bash
# The programs' footprint while they idle in the tray, and their peak while forwarding.
# Quillbox's Linux program and its Windows program under Wine, each with a profile that
# checks a private Dovecot every 60 s and forwards new mail to a private Postfix, in a
# private desktop session (Xvfb, a session bus with the stand-in tray host; Wine's
# virtual desktop on the same display), beside xbiff, the classic X mailbox watcher,
# looking at a mailbox file every 60 s. Over MINUTES it reads every second, from /proc,
# the resident memory and the context switches of every thread of each (voluntary ones
# are wakeups from sleep; those of a thread that ends within the second, like a check's
# own, go uncounted, but its second shows as busy), and counts the seconds in which a
# process woke at all; at the end the resident, proportional (PSS: shared pages divided
# among the processes that map them) and anonymous memory (for the Windows program what
# Windows calls its private bytes: Wine gives it from this same counter), and the PSS
# counted among the bench's own processes only (bench/session-pss.py), which other work
# on a shared machine mapping the same libraries does not move as it moves the kernel's.
# Then a message of 20 MB arrives: the next check forwards it, and the peak of each
# program's resident memory is compared with its idle footprint. Last, the floor: in the
# same session, in place of the Linux program (which would share Qt's pages with it and
# so halve both PSS figures), a Qt program that does nothing but show a tray icon
# (bench/qt/BareTray.cpp), idle for a minute: what any Qt tray program costs here.
# Targets: PSS within 15 MB, no wakeup between checks other than the check timer's (one
# busy second a minute), and a peak within 1.2 x the message above the idle footprint.
#   bench/footprint.sh [MINUTES [BUILD_DIR [WINDOWS_BUILD_DIR]]]
#       defaults: 3 minutes, build/linux and build/windows (built first when not given;
#       the Windows program is left out where mingw-w64 or Wine is missing)
# Needs root (the mail servers).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-3}
if [ -n "${2:-}" ]; then
  build=$(cd "$2" && pwd)
else
  (cd "$here" && cmake --preset linux >/dev/null && cmake --build build/linux --target quillbox bare_qt_tray >/dev/null)
  build=$here/build/linux
fi
windows_build=
if [ -n "${3:-}" ]; then
  windows_build=$(cd "$3" && pwd)
elif command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  (cd "$here" && cmake --preset windows >/dev/null && cmake --build build/windows --target quillbox >/dev/null)
  windows_build=$here/build/windows
else
  echo "footprint: no mingw-w64 or no Wine here: the Windows program is left out" >&2
fi
. "$here/scripts/qt-gui/desktop-session.sh"

root=$(mktemp -d /tmp/quillbox-footprint.XXXXXX)
chmod 755 "$root"  # the mail processes run as nobody
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$windows_build" ] && "$here/scripts/wine-env.sh" stop "$root" >/dev/null 2>&1
  for ((i=${#session_pids[@]}-1; i>=0; i--)); do kill "${session_pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "$here/scripts/servers.sh" stop "$root" pop3 smtp >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap cleanup EXIT

eval "$("$here/scripts/servers.sh" start "$root" pop3 smtp)"
start_desktop_session "$root"
[ -n "$windows_build" ] && eval "$("$here/scripts/wine-env.sh" start "$root")"
delivered=$QUILLBOX_TEST_SMTP_MAILDIR/catchall/Maildir/new
names=() peers=()

# The Linux program. The mailbox keeps its count, so after the first check (new mail,
# forwarded, with its sound) every check is a plain login and STAT.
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
serverSmtp=$QUILLBOX_TEST_SMTP_HOST
portSmtp=$QUILLBOX_TEST_SMTP_PORT
forward=1
forward address=linux@mail.test
PROFILE
env XDG_CONFIG_HOME="$root/config" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/runtime" \
  PULSE_SERVER=unix:/nonexistent "$build/quillbox" >"$root/quillbox.out" 2>&1 &
pids+=($!) names+=(quillbox)
"$here/scripts/qt-gui/sni-host.py" wait-item 10 >/dev/null

# The Windows program, its profile in the registry of the throw-away prefix.
if [ -n "$windows_build" ]; then
  key='HKCU\Software\Ferrowind\quillbox\Setting'
  seed() { "$here/scripts/wine-run.sh" reg add "$key" /v "$1" /t "$2" /d "$3" /f </dev/null >/dev/null 2>&1; }
  seed server REG_SZ "$QUILLBOX_TEST_POP3_HOST"
  seed portPOP REG_DWORD "$QUILLBOX_TEST_POP3_PORT"
  seed user REG_SZ "$QUILLBOX_TEST_POP3_USER"
  seed pass REG_SZ "$QUILLBOX_TEST_POP3_PASS"  # plain text is read as the password
  seed timeout REG_DWORD 60000
  seed writelog REG_DWORD 1
  seed log-file REG_SZ 'c:\quillbox.log'
  seed serverSmtp REG_SZ "$QUILLBOX_TEST_SMTP_HOST"
  seed portSmtp REG_DWORD "$QUILLBOX_TEST_SMTP_PORT"
  seed forward REG_DWORD 1
  seed 'forward address' REG_SZ windows@mail.test
  "$here/scripts/wine-run.sh" "$windows_build/quillbox.exe" </dev/null >"$root/quillbox-exe.out" 2>&1 &
  pids+=($!) names+=(quillbox.exe)
fi

if command -v xbiff >/dev/null; then
  : >"$root/mbox"
  xbiff -update 60 -file "$root/mbox" >"$root/xbiff.out" 2>&1 &
  pids+=($!) names+=(xbiff)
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
status_kb() { awk -v f="$2:" '$1 == f {print $2}' /proc/"$1"/status; }
pss_kb() { awk '/^Pss:/ {print $2}' /proc/"$1"/smaps_rollup; }
# The PSS among the bench's own processes (the programs, the X server and Wine's), which
# other work on the machine that maps the same libraries does not move.
sharers() {
  echo "${pids[@]}" "${session_pids[0]}"
  [ -z "$windows_build" ] || grep -lzx "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3
}
set_pss_kb() { "$here/bench/session-pss.py" "$1" -- $(sharers) | awk '{print $2}'; }
threads() { ls /proc/"$1"/task | wc -l; }

# Settle past start-up and the first check (60 s after start), then measure.
echo "footprint: settling 65 s (start-up and the first check)"
sleep 65
for pid in "${pids[@]}"; do
  kill -0 "$pid" 2>/dev/null || { echo "footprint: a program ended early; its output:" >&2; cat "$root"/*.out >&2; exit 1; }
done
declare -a v0 last busy peak
for i in "${!pids[@]}"; do
  read -r v0[i] _ < <(switches "${pids[i]}")
  last[i]=${v0[i]}
  busy[i]=0
  peak[i]=0
  per_thread "${pids[i]}" >"$root/threads.$i.before"
done
echo "footprint: measuring $minutes min, a reading a second"
for ((second = 1; second <= minutes * 60; second++)); do
  sleep 1
  for i in "${!pids[@]}"; do
    read -r v _ < <(switches "${pids[i]}")
    [ "$v" != "${last[i]}" ] && busy[i]=$((busy[i] + 1))
    last[i]=$v
    rss=$(status_kb "${pids[i]}" VmRSS)
    [ "$rss" -gt "${peak[i]}" ] && peak[i]=$rss
  done
  if ((second % 60 == 0)); then
    echo "footprint: minute $((second / 60)): quillbox $((last[0] - v0[0])) wakeups in ${busy[0]} busy seconds so far"
  fi
done

per_minute() { awk -v d="$1" -v m="$minutes" 'BEGIN { printf "%.1f", d / m }'; }
declare -a idle
{
  echo
  echo "Idle footprint, interval 60 s, $minutes min (per minute; a busy second is one in which the"
  echo "process woke at least once; anon: the heap and stacks, for quillbox.exe its private bytes;"
  echo "PSS/set: the pages divided among the bench's programs, the X server and Wine's processes only):"
  printf '  %-12s %9s %9s %9s %10s %9s %12s %11s %8s\n' program "RSS kB" "peak kB" "PSS kB" "PSS/set kB" "anon kB" \
    "wakeups/min" "busy s/min" threads
  for i in "${!pids[@]}"; do
    read -r v _ < <(switches "${pids[i]}")
    idle[i]=$(status_kb "${pids[i]}" VmRSS)
    printf '  %-12s %9d %9d %9d %10d %9d %12s %11s %8d\n' "${names[i]}" "${idle[i]}" "${peak[i]}" \
      "$(pss_kb "${pids[i]}")" "$(set_pss_kb "${pids[i]}")" "$(status_kb "${pids[i]}" RssAnon)" \
      "$(per_minute $((v - v0[i])))" "$(per_minute "${busy[i]}")" "$(threads "${pids[i]}")"
    per_thread "${pids[i]}" >"$root/threads.$i.after"
  done
  for i in "${!pids[@]}"; do
    [ "${names[i]}" = xbiff ] && continue
    echo "  ${names[i]} by thread (voluntary switches per minute):"
    join "$root/threads.$i.before" "$root/threads.$i.after" 2>/dev/null |
      awk -v m="$minutes" '{ printf "    %-16s %6.1f\n", $2, ($5 - $3) / m }'
  done
} | tee "$root/report"

# A message of 20 MB: the next check forwards it. The peak is read from the point where
# the message is dropped in (Linux resets a process's peak to its present size).
message=$QUILLBOX_TEST_POP3_MAILDIR/new/3000000000.M1P1.footprint
awk 'BEGIN { printf "From: Sender <sender@mail.test>\r\nTo: test@mail.test\r\nSubject: 20 MB\r\n\r\n"; line = sprintf("%076d", 0); for (i = 0; i < 20 * 1024 * 1024 / 78; i++) printf "%s%s\r\n", (i % 100 == 0 ? "." : ""), line }' >"$root/big"
chown 65534:65534 "$root/big"
bytes=$(stat -c %s "$root/big")
find "$delivered" -type f -delete
programs=0
for i in "${!pids[@]}"; do
  [ "${names[i]}" = xbiff ] && continue
  programs=$((programs + 1))
  echo 5 >/proc/"${pids[i]}"/clear_refs
  idle[i]=$(status_kb "${pids[i]}" VmRSS)
done
mv "$root/big" "$message"
echo "footprint: a message of $bytes bytes waits; the next check forwards it (up to 60 s)"
for _ in $(seq 900); do
  [ "$(find "$delivered" -type f -size +1M | wc -l)" -ge "$programs" ] && break
  sleep 0.1
done
echo
echo "Forwarding one message of $bytes bytes (target: peak <= idle + 1.2 x the message = idle + $(awk -v b="$bytes" 'BEGIN { printf "%.1f", 1.2 * b / 1048576 }') MB):"
printf '  %-12s %10s %10s %10s %12s\n' program "idle kB" "peak kB" "growth kB" "x message"
for i in "${!pids[@]}"; do
  [ "${names[i]}" = xbiff ] && continue
  hwm=$(status_kb "${pids[i]}" VmHWM)
  awk -v n="${names[i]}" -v i="${idle[i]}" -v p="$hwm" -v b="$bytes" \
    'BEGIN { printf "  %-12s %10d %10d %10d %11.2fx\n", n, i, p, p - i, (p - i) * 1024 / b }'
done
[ "$(find "$delivered" -type f -size +1M | wc -l)" -ge "$programs" ] || echo "footprint: not every program forwarded the message in time" >&2

# The floor, where the build has it.
bare=$build/bench/bare_qt_tray
if [ ! -x "$bare" ]; then
  echo "footprint: $bare is missing (built with the bench programs of a Qt build): no floor" >&2
  exit 0
fi
no_items() {
  ! dbus-send --session --dest=org.kde.StatusNotifierWatcher --print-reply /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems |
    grep -q 'string "'
}
kill "${pids[0]}" 2>/dev/null || true
wait "${pids[0]}" 2>/dev/null || true
session_wait_for 10 no_items || echo "footprint: quillbox's tray item stayed registered" >&2
env XDG_RUNTIME_DIR="$root/runtime" "$bare" >"$root/bare.out" 2>&1 &
floor=$!
pids+=("$floor")
"$here/scripts/qt-gui/sni-host.py" wait-item 10 >/dev/null
sleep 5
read -r f0 _ < <(switches "$floor")
echo
echo "footprint: the floor, a bare Qt tray program in place of quillbox: 1 min"
sleep 60
read -r f1 _ < <(switches "$floor")
echo
echo "The floor: a Qt program with only QApplication and a QSystemTrayIcon, idle 1 min, beside the same peers:"
printf '  %-12s %9s %9s %10s %9s %12s %8s\n' program "RSS kB" "PSS kB" "PSS/set kB" "anon kB" "wakeups/min" threads
printf '  %-12s %9d %9d %10d %9d %12d %8d\n' bare-qt-tray "$(status_kb "$floor" VmRSS)" "$(pss_kb "$floor")" \
  "$(set_pss_kb "$floor")" "$(status_kb "$floor" RssAnon)" $((f1 - f0)) "$(threads "$floor")"
