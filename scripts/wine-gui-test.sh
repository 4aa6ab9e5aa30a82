#!/usr/bin/env bash
# The Windows program's GUI scenarios (tests/gui/wine.py), as a user meets the program:
# quillbox.exe under Wine's virtual desktop in a private X display, with a private Dovecot
# holding mail and a Wine prefix of its own, driven through its tray and its windows.
#   scripts/wine-gui-test.sh [BUILD_DIR [SHOT_DIR [SCENARIO...]]]
# BUILD_DIR is the windows preset's build (build/windows); the screenshots go to SHOT_DIR
# (BUILD_DIR/gui-shots); every scenario runs when none is named. Exits 77 when a tool it
# needs is missing or the mail server cannot run here, so ctest reports a skip.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/windows}" && pwd)
shots=${2:-$build/gui-shots}
scenarios=("${@:3}")
for tool in Xvfb xdotool import wine; do
  command -v "$tool" >/dev/null || { echo "wine-gui-test: skipped, $tool is missing"; exit 77; }
done
for exe in quillbox.exe quillbox_gui_driver.exe; do
  [ -f "$build/$exe" ] || { echo "wine-gui-test: $build/$exe is missing; build the windows preset" >&2; exit 1; }
done
if [ ${#scenarios[@]} = 0 ]; then
  mapfile -t scenarios < <(/usr/bin/python3 -c 'import sys; sys.path[0] = sys.argv[1]; import wine; print(*wine.SCENARIOS, sep="\n")' "$here/tests/gui")
fi

root=$(mktemp -d /tmp/quillbox-wine-gui.XXXXXX)
chmod 755 "$root"  # the mail processes run as nobody
xvfb_pid=""
cleanup() {
  "$here/scripts/wine-env.sh" stop "$root" >/dev/null 2>&1 || true
  "$here/scripts/servers.sh" stop "$root" pop3 >/dev/null 2>&1 || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

# A display of its own, numbered by the server.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$root/display" 2>"$root/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.05; done
[ -s "$root/display" ] || { echo "wine-gui-test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$root/display")"

servers=$("$here/scripts/servers.sh" start "$root" pop3) || exit $?
eval "$servers"
eval "$("$here/scripts/wine-env.sh" start "$root")"

status=0
for scenario in "${scenarios[@]}"; do
  /usr/bin/python3 "$here/tests/gui/wine.py" "$build" "$shots" "$root/$scenario" "$scenario" || status=1
done
exit $status
