#!/usr/bin/env bash
# Sets up what Quillbox needs, builds it and starts it.
#   scripts/run.sh            the Linux program (the linux preset) with your own settings,
#                             in your desktop's tray
#   scripts/run.sh --windows  quillbox.exe (the windows preset) under Wine instead, in your
#                             own Wine prefix ($WINEPREFIX or ~/.wine)
#   scripts/run.sh --demo     a private demo: a Dovecot POP3 server on loopback holding a
#                             few messages, a temporary profile pointing at it with a 5 s
#                             interval, and a new message dropped into the mailbox every
#                             30 s; everything it started stops with it, and its files go
#   scripts/run.sh --demo --for SECONDS   the same, ended after SECONDS (for a quick look)
# Without a display ($DISPLAY) the demo starts a virtual one (with a tray for the Linux
# program) and says how to look at it; without --demo a display is needed.
# Like scripts/test.sh it first installs missing packages (as root on a fresh machine);
# the demo's mail server needs root too (its mail processes run as nobody).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"  # the presets are found from the source folder
usage="usage: $0 [--windows] [--demo [--for SECONDS]]"
target=linux demo=0 seconds=0
while [ $# -gt 0 ]; do
  case $1 in
    --windows) target=windows ;;
    --demo) demo=1 ;;
    --for) [ $# -ge 2 ] || { echo "run: --for takes a number of seconds" >&2; exit 2; }; seconds=$2; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
case $seconds in '' | *[!0-9]*) echo "run: --for takes a whole number of seconds" >&2; exit 2 ;; esac
[ "$seconds" = 0 ] || [ "$demo" = 1 ] || { echo "run: --for goes with --demo; $usage" >&2; exit 2; }

if [ "$demo" = 0 ] && [ -z "${DISPLAY:-}" ]; then
  echo "run: no X display (\$DISPLAY is empty). Quillbox lives in a desktop's tray: start it" \
       "from a desktop session (on Wayland, XWayland provides \$DISPLAY), or try --demo," \
       "which makes a virtual display of its own" >&2
  exit 1
fi

if [ "$demo" = 1 ] && [ "$(id -u)" != 0 ]; then
  echo "run: the demo needs root: its mail server's mail processes run as nobody" >&2
  exit 1
fi

"$here/scripts/install-deps.sh"

if [ -n "${DISPLAY:-}" ] && ! xdpyinfo >/dev/null 2>&1; then
  echo "run: the X display $DISPLAY does not answer" >&2
  exit 1
fi

# Runs a build step quietly, showing its output only when it fails.
quietly() {
  local output
  output=$("$@" 2>&1) || { printf '%s\n' "$output" >&2; echo "run: failed: $*" >&2; exit 1; }
}

if [ "$target" = linux ]; then
  echo "run: building quillbox" >&2
  quietly cmake --preset linux
  quietly cmake --build --preset linux --target quillbox
  program=("$here/build/linux/quillbox")
else
  echo "run: building quillbox.exe" >&2
  quietly cmake --preset windows
  quietly cmake --build --preset windows --target quillbox
  program=("$here/scripts/wine-run.sh" "$here/build/windows/quillbox.exe")
fi

if [ "$demo" = 0 ]; then
  exec "${program[@]}"
fi

root=$(mktemp -d /tmp/quillbox-demo.XXXXXX)
chmod 755 "$root"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ "$target" = linux ] || "$here/scripts/wine-env.sh" stop "$root" >/dev/null 2>&1 || true
  "$here/scripts/servers.sh" stop "$root" pop3 >/dev/null 2>&1 || true
  rm -rf "$root"
  echo "run: demo stopped, everything removed" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits until FILE has content, for at most five seconds.
wait_for() { for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.05; done; return 1; }

virtual=0
if [ -z "${DISPLAY:-}" ]; then
  virtual=1
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$root/display" 2>/dev/null &
  pids+=($!)
  wait_for "$root/display" || { echo "run: the virtual display did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$root/display")"
  echo "run: no display, so a virtual one: DISPLAY=$DISPLAY (look with: DISPLAY=$DISPLAY import -window root shot.png)" >&2
fi

eval "$("$here/scripts/servers.sh" start "$root" pop3)"
echo "run: POP3 server on $QUILLBOX_TEST_POP3_HOST:$QUILLBOX_TEST_POP3_PORT, user $QUILLBOX_TEST_POP3_USER" >&2

if [ "$target" = linux ]; then
  # The whole per-user state lives in the demo's folder: profile, journal, and the key that
  # seals the password on a save (a key file of its own, so no desktop keyring is touched).
  export XDG_CONFIG_HOME=$root/config XDG_STATE_HOME=$root/state XDG_DATA_HOME=$root/data
  mkdir -m 700 -p "$XDG_CONFIG_HOME/Ferrowind" "$XDG_STATE_HOME" "$XDG_DATA_HOME/Ferrowind"
  (umask 077; head -c 32 /dev/urandom | base64 -w 0 >"$XDG_DATA_HOME/Ferrowind/quillbox.key"; echo >>"$XDG_DATA_HOME/Ferrowind/quillbox.key")
  # The password is stored plain; the first save seals it.
  (umask 077; cat >"$XDG_CONFIG_HOME/Ferrowind/quillbox.conf") <<EOF
[Setting]
server=$QUILLBOX_TEST_POP3_HOST
portPOP=$QUILLBOX_TEST_POP3_PORT
user=$QUILLBOX_TEST_POP3_USER
pass=$QUILLBOX_TEST_POP3_PASS
timeout=5000
writelog=1
EOF
  echo "run: profile $XDG_CONFIG_HOME/Ferrowind/quillbox.conf, journal $XDG_STATE_HOME/quillbox/quillbox.log" >&2
  if [ "$virtual" = 1 ]; then
    # A tray for the icon to dock in, and a session bus of the demo's own: with no
    # StatusNotifierItem host on it the icon goes to that tray, not to some other desktop.
    mkdir -m 700 "$root/runtime"
    export XDG_RUNTIME_DIR=$root/runtime
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$root/bus" >/dev/null 2>&1 &
    pids+=($!)
    wait_for "$root/bus" || { echo "run: the demo's session bus did not start" >&2; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$root/bus")
    trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
    pids+=($!)
  fi
else
  eval "$("$here/scripts/wine-env.sh" start "$root")"
  key='HKCU\Software\Ferrowind\quillbox\Setting'
  seed() { "$here/scripts/wine-run.sh" reg add "$key" /v "$1" /t "$2" /d "$3" /f </dev/null >/dev/null 2>&1; }
  seed server REG_SZ "$QUILLBOX_TEST_POP3_HOST"
  seed portPOP REG_DWORD "$QUILLBOX_TEST_POP3_PORT"
  seed user REG_SZ "$QUILLBOX_TEST_POP3_USER"
  seed pass REG_SZ "$QUILLBOX_TEST_POP3_PASS"  # stored plain; the first save protects it
  seed timeout REG_DWORD 5000
  seed writelog REG_DWORD 1
  seed log-file REG_SZ 'c:\quillbox.log'
fi

# A new message every half minute, delivered the way a mail server does: written in
# tmp/, then moved into new/.
(
  n=0
  while sleep 30; do
    n=$((n + 1))
    name="$(date +%s).M${n}P$$.demo"
    printf 'From: Demo <demo@mail.test>\r\nTo: test@mail.test\r\nSubject: demo message %d\r\n\r\nMessage %d of the demo.\r\n' \
      "$n" "$n" >"$QUILLBOX_TEST_POP3_MAILDIR/tmp/$name"
    chown 65534:65534 "$QUILLBOX_TEST_POP3_MAILDIR/tmp/$name"
    mv "$QUILLBOX_TEST_POP3_MAILDIR/tmp/$name" "$QUILLBOX_TEST_POP3_MAILDIR/new/$name"
    echo "run: dropped demo message $n into the mailbox" >&2
  done
) &
pids+=($!)

if [ "$target" = windows ]; then
  where="the tray at the bottom right of Wine's desktop"
elif [ "$virtual" = 1 ]; then
  where="the tray at the bottom right of the virtual display"
else
  where="your desktop's tray"
fi
echo "run: starting Quillbox; its icon is in $where (choose Выход, or Exit in English, to end)" >&2
if [ "$target" = linux ]; then
  "${program[@]}" </dev/null &
else
  "${program[@]}" </dev/null >/dev/null 2>&1 &  # Wine's own chatter
fi
quillbox=$!
pids+=("$quillbox")
if [ "$seconds" -gt 0 ]; then
  ( sleep "$seconds"; touch "$root/time-is-up"; kill "$quillbox" 2>/dev/null ) &
  pids+=($!)
fi
status=0
wait "$quillbox" || status=$?
if [ "$status" != 0 ] && [ ! -e "$root/time-is-up" ]; then
  echo "run: Quillbox ended with status $status" >&2
  exit "$status"
fi
