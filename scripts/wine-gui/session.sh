# Sourced by the Wine GUI tests (scripts/wine-gui-test.sh, scripts/wine-sheet-test.sh):
# the session they share and the steps they are written in.
#   wine_gui_session NAME "TOOL..." "EXE..." [BUILD_DIR [SHOT_DIR]]
# checks the tools (exit 77, a skip for ctest, when one is missing) and the programs of the
# windows build, then starts a private X display, a Dovecot holding mail and a Wine prefix
# under one temporary root ($root), all stopped and removed on exit. It sets $build and
# $shots; $quillbox_pid, when a test sets it, is killed on exit too.

wine_gui_session() {
  local name=$1 tools=$2 exes=$3 tool exe
  build=$(cd "${4:-$here/build/windows}" && pwd)
  shots=${5:-$build/gui-shots}
  for tool in $tools; do
    command -v "$tool" >/dev/null || { echo "$name: skipped, $tool is missing"; exit 77; }
  done
  for exe in $exes; do
    [ -f "$build/$exe" ] || { echo "$name: $build/$exe is missing; build the windows preset" >&2; exit 1; }
  done
  mkdir -p "$shots"

  root=$(mktemp -d "/tmp/$name.XXXXXX")
  chmod 755 "$root"  # the mail processes run as nobody
  xvfb_pid="" quillbox_pid=""
  trap wine_gui_cleanup EXIT

  # A display of its own, numbered by the server.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$root/display" 2>"$root/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$root/display")"

  eval "$("$here/scripts/servers/dovecot.sh" start "$root")"
  eval "$("$here/scripts/wine-env.sh" start "$root")"
  failures=0
}

wine_gui_cleanup() {
  [ -n "$quillbox_pid" ] && kill "$quillbox_pid" 2>/dev/null || true
  "$here/scripts/wine-env.sh" stop "$root" >/dev/null 2>&1 || true
  "$here/scripts/servers/dovecot.sh" stop "$root" >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$root"
}

run() { "$here/scripts/wine-run.sh" "$@"; }

# One step of the tray driver: its report line, and a failure counted.
drive() {
  local out status=0
  out=$(run "$build/quillbox_gui_driver.exe" "$@" </dev/null 2>/dev/null | tr -d '\r') || status=$?
  echo "  $*: $out"
  if [ "$status" != 0 ]; then failures=$((failures + 1)); fi
  return "$status"
}

expect() {  # expect DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "  ok: $what"; else echo "  FAILED: $what"; failures=$((failures + 1)); fi
}
