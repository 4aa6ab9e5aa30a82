#!/usr/bin/env bash
# Builds quillbox.exe (the windows preset) and starts it under Wine.
#   scripts/run.sh            with your own settings, in your own Wine prefix ($WINEPREFIX
#                             or ~/.wine), on your display
#   scripts/run.sh --demo     a private demo: a Dovecot POP3 server on loopback holding a
#                             few messages, a profile in a temporary Wine prefix pointing at
#                             it with a 5 s interval, and a new message dropped into the
#                             mailbox every 30 s; everything it started stops with it
#   scripts/run.sh --demo --for SECONDS   the same, ended after SECONDS (for a quick look)
# Without a display (no $DISPLAY) the demo starts a virtual one and says how to look at it.
# The demo's mail server needs root (its mail processes run as nobody).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
demo=0 seconds=0
while [ $# -gt 0 ]; do
  case $1 in
    --demo) demo=1 ;;
    --for) seconds=${2:?--for takes a number of seconds}; shift ;;
    *) echo "usage: $0 [--demo [--for SECONDS]]" >&2; exit 2 ;;
  esac
  shift
done

echo "run: building quillbox.exe" >&2
cmake --preset windows >/dev/null
cmake --build --preset windows --target quillbox >/dev/null
exe=$here/build/windows/quillbox.exe

if [ "$demo" = 0 ]; then
  [ -n "${DISPLAY:-}" ] || { echo "run: no display (\$DISPLAY); try --demo" >&2; exit 1; }
  exec "$here/scripts/wine-run.sh" "$exe"
fi

root=$(mktemp -d /tmp/quillbox-demo.XXXXXX)
chmod 755 "$root"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$here/scripts/wine-env.sh" stop "$root" >/dev/null 2>&1 || true
  "$here/scripts/servers/dovecot.sh" stop "$root" >/dev/null 2>&1 || true
  rm -rf "$root"
  echo "run: demo stopped, everything removed" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$root/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$root/display")"
  echo "run: no display, so a virtual one: DISPLAY=$DISPLAY (look with: DISPLAY=$DISPLAY import -window root shot.png)" >&2
fi

eval "$("$here/scripts/servers/dovecot.sh" start "$root")"
eval "$("$here/scripts/wine-env.sh" start "$root")"
echo "run: POP3 server on $QUILLBOX_TEST_POP3_HOST:$QUILLBOX_TEST_POP3_PORT, user $QUILLBOX_TEST_POP3_USER" >&2

key='HKCU\Software\Ferrowind\quillbox\Setting'
seed() { "$here/scripts/wine-run.sh" reg add "$key" /v "$1" /t "$2" /d "$3" /f </dev/null >/dev/null 2>&1; }
seed server REG_SZ "$QUILLBOX_TEST_POP3_HOST"
seed portPOP REG_DWORD "$QUILLBOX_TEST_POP3_PORT"
seed user REG_SZ "$QUILLBOX_TEST_POP3_USER"
seed pass REG_SZ "$QUILLBOX_TEST_POP3_PASS"  # stored plain; the first save protects it
seed timeout REG_DWORD 5000
seed writelog REG_DWORD 1
seed log-file REG_SZ 'c:\quillbox.log'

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

echo "run: starting Quillbox; its icon is in the tray at the bottom right (choose Выход to end)" >&2
"$here/scripts/wine-run.sh" "$exe" </dev/null >/dev/null 2>&1 &
quillbox=$!
pids+=("$quillbox")
if [ "$seconds" -gt 0 ]; then
  ( sleep "$seconds"; kill "$quillbox" 2>/dev/null ) &
  pids+=($!)
fi
wait "$quillbox" || true
