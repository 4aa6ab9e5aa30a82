#!/usr/bin/env bash
# Runs a command with a Secret Service of its own: a private D-Bus session bus with
# gnome-keyring on it, in a throw-away home, so that no real keyring is touched.
#   scripts/with-keyring.sh MODE command [arguments...]
# MODE is handed to the command in QUILLBOX_KEYRING:
#   unlocked   the login keyring exists and is unlocked
#   lockable   the same, for a command that locks it (it cannot be unlocked again)
#   fresh      the service runs, but no keyring was ever unlocked: every store fails
#   stand-in   in place of gnome-keyring, secret-service-stand-in.py, which answers as
#              the command tells it
# Exits 77 (what ctest counts as skipped) when D-Bus or gnome-keyring (for the stand-in:
# Python's D-Bus and GLib modules) is not installed.
set -euo pipefail
mode=${1:?unlocked, lockable, fresh or stand-in}
shift
case "$mode" in
  unlocked|lockable|fresh|stand-in) ;;
  *) echo "with-keyring: unlocked, lockable, fresh or stand-in, not $mode" >&2; exit 2 ;;
esac
service=gnome-keyring-daemon
[ "$mode" = stand-in ] && service=/usr/bin/python3  # the stand-in's interpreter
for tool in dbus-run-session "$service"; do
  if ! command -v "$tool" >/dev/null; then
    echo "with-keyring: $tool is not installed; skipped" >&2
    exit 77
  fi
done
if [ "$mode" = stand-in ] && ! "$service" -c "import dbus.mainloop.glib, gi.repository.GLib" 2>/dev/null; then
  echo "with-keyring: python3-dbus or python3-gi is not installed; skipped" >&2
  exit 77
fi
QUILLBOX_STAND_IN=$(cd "$(dirname "$0")" && pwd)/secret-service-stand-in.py
export QUILLBOX_STAND_IN

home=$(mktemp -d /tmp/quillbox-keyring.XXXXXX)
trap 'rm -rf "$home"' EXIT
chmod 700 "$home"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QUILLBOX_KEYRING="$mode"

# The bus ends with the command, and the service (gnome-keyring or the stand-in) with the bus.
dbus-run-session -- bash -c '
  case "$QUILLBOX_KEYRING" in
    fresh) gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 ;;
    stand-in)
      "$QUILLBOX_STAND_IN" &
      for _ in $(seq 50); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q "boolean true" && break
        sleep 0.1
      done ;;
    *) printf "%s" "keyring password of the test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 ;;
  esac
  exec "$@"' with-keyring "$@" \
  2> >(grep -v -e "^dbus-daemon\[" -e "cannot open display" -e "^discover_other_daemon" >&2)
