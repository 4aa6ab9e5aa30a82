#!/usr/bin/env bash
# Runs a command with a Secret Service of its own: a private D-Bus session bus with
# gnome-keyring on it, in a throw-away home, so that no real keyring is touched.
#   scripts/with-keyring.sh MODE command [arguments...]
# MODE is handed to the command in QUILLBOX_KEYRING:
#   unlocked   the login keyring exists and is unlocked
#   lockable   the same, for a command that locks it (it cannot be unlocked again)
#   fresh      the service runs, but no keyring was ever unlocked: every store fails
# Exits 77 (what ctest counts as skipped) when D-Bus or gnome-keyring is not installed.
set -euo pipefail
mode=${1:?unlocked, lockable or fresh}
shift
case "$mode" in
  unlocked|lockable|fresh) ;;
  *) echo "with-keyring: unlocked, lockable or fresh, not $mode" >&2; exit 2 ;;
esac
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null; then
    echo "with-keyring: $tool is not installed; skipped" >&2
    exit 77
  fi
done

home=$(mktemp -d /tmp/quillbox-keyring.XXXXXX)
trap 'rm -rf "$home"' EXIT
chmod 700 "$home"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QUILLBOX_KEYRING="$mode"

# The bus ends with the command, and gnome-keyring with the bus.
dbus-run-session -- bash -c '
  if [ "$QUILLBOX_KEYRING" = fresh ]; then
    gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1
  else
    printf "%s" "keyring password of the test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  fi
  exec "$@"' with-keyring "$@" \
  2> >(grep -v -e "^dbus-daemon\[" -e "cannot open display" -e "^discover_other_daemon" >&2)
