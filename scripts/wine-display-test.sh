#!/usr/bin/env bash
# A Windows test program that makes real windows: under Wine, in a private X display
# (Xvfb) and a Wine prefix of its own, both gone afterwards.
#   scripts/wine-display-test.sh PROGRAM.exe [ARGUMENTS]
# Exits with the program's code, or 77 when Xvfb or Wine is missing, so ctest reports a skip.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: wine-display-test.sh PROGRAM.exe [ARGUMENTS]" >&2; exit 2; }
for tool in Xvfb wine; do
  command -v "$tool" >/dev/null || { echo "wine-display-test: skipped, $tool is missing"; exit 77; }
done

root=$(mktemp -d /tmp/quillbox-wine-display.XXXXXX)
xvfb_pid=""
cleanup() {
  "$here/scripts/wine-env.sh" stop "$root" >/dev/null 2>&1 || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$root/display" 2>"$root/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.05; done
[ -s "$root/display" ] || { echo "wine-display-test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$root/display")"

eval "$("$here/scripts/wine-env.sh" start "$root")"
status=0
"$here/scripts/wine-run.sh" "$@" || status=$?
exit $status
