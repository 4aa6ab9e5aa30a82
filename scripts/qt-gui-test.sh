#!/usr/bin/env bash
# The Linux program's GUI scenarios (tests/gui/qt.py), as a user meets the program:
# quillbox in a real X display (Xvfb) with a tray on a private session bus
# (scripts/qt-gui/sni-host.py, a stand-in StatusNotifierItem host), a keyring, a PulseAudio
# null sink and a private Dovecot holding mail; each scenario in a folder of its own with
# its profile and fake programs, one of them docked in an XEmbed tray (trayer) instead.
# Screenshots of the About window, the open menu, each settings page, the journal viewer,
# and the docked icon's tooltip and menu are left in SHOTS for looking at.
#   scripts/qt-gui-test.sh [BUILD_DIR [SHOTS [SCENARIO...]]]   BUILD_DIR: build/linux
# Every scenario runs when none is named. QT_GUI_KEEP=1 keeps the private folder (profiles,
# journals, logs of every process). Exits 77 when a tool it needs is missing or the mail
# server cannot run here, so ctest reports a skip.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/linux}" && pwd)
shots=${2:-$build/qt-gui-shots}
scenarios=("${@:3}")
# shellcheck source=qt-gui/desktop-session.sh
. "$here/scripts/qt-gui/desktop-session.sh"
if [ ! -x "$build/quillbox" ]; then
  echo "qt-gui-test: $build/quillbox is missing (cmake --preset linux && cmake --build --preset linux)" >&2
  exit 1
fi
for tool in Xvfb xdotool import trayer dbus-daemon dbus-send gnome-keyring-daemon pulseaudio pactl parecord sox; do
  command -v "$tool" >/dev/null || { echo "qt-gui-test: $tool is missing (scripts/install-deps.sh); skipped" >&2; exit 77; }
done
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null ||
  { echo "qt-gui-test: python3-dbus or python3-gi is missing; skipped" >&2; exit 77; }
if [ ${#scenarios[@]} = 0 ]; then
  mapfile -t scenarios < <(/usr/bin/python3 -c 'import sys; sys.path[0] = sys.argv[1]; import qt; print(*qt.SCENARIOS, sep="\n")' "$here/tests/gui")
fi

root=$(mktemp -d /tmp/quillbox-qt-gui.XXXXXX)
chmod 755 "$root"  # the mail processes run as nobody
cleanup() {
  local status=$?
  for ((i=${#session_pids[@]}-1; i>=0; i--)); do kill "${session_pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "$here/scripts/servers.sh" stop "$root" pop3 tls >/dev/null 2>&1 || true
  if [ -n "${QT_GUI_KEEP:-}" ]; then echo "qt-gui-test: kept $root" >&2; else rm -rf "$root"; fi
  exit $status
}
trap cleanup EXIT

servers=$("$here/scripts/servers.sh" start "$root" pop3 tls) || exit $?
eval "$servers"
start_desktop_session "$root" pulse || exit 1

status=0
for scenario in "${scenarios[@]}"; do
  /usr/bin/python3 "$here/tests/gui/qt.py" "$build" "$shots" "$root/$scenario" "$scenario" || status=1
done
exit $status
