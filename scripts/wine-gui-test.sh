#!/usr/bin/env bash
# The Windows program as a user meets it: quillbox.exe under Wine's virtual desktop in a
# private X display, with a profile pointing at a private Dovecot that holds mail (check
# interval 1 s), driven through the tray and checked by quillbox_gui_driver.exe.
#   scripts/wine-gui-test.sh [BUILD_DIR [SHOT_DIR]]
# BUILD_DIR is the windows preset's build (build/windows); the screenshots of the open
# tray menu and of the About window go to SHOT_DIR (BUILD_DIR/gui-shots). Exits 77 when
# a tool it needs is missing, so ctest reports the test as skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=wine-gui/session.sh
. "$here/scripts/wine-gui/session.sh"
wine_gui_session quillbox-gui "Xvfb xdotool import dovecot wine" "quillbox.exe quillbox_gui_driver.exe" "$@"
shot() { import -window root "$shots/$1.png"; echo "  screenshot $shots/$1.png"; }
colour_at() {  # colour_at ID DX DY: "r g b" on screen near the centre of control ID
  run "$build/quillbox_gui_driver.exe" pixel "$@" </dev/null 2>/dev/null | tr -d '\r'
}
expect_colour() {  # expect_colour DESCRIPTION TEST ID DX DY, TEST an awk condition on r, g, b
  local what=$1 test=$2 rgb
  shift 2
  rgb=$(colour_at "$@")
  if echo "$rgb" | awk "{ r = \$1; g = \$2; b = \$3; exit !($test) }"; then
    echo "  ok: $what ($rgb)"
  else
    echo "  FAILED: $what ($rgb)"
    failures=$((failures + 1))
  fi
}
centre_of() {  # the screen centre of control $1 of the main window
  local x y w h
  read -r x y w h < <(run "$build/quillbox_gui_driver.exe" rect "$1" </dev/null 2>/dev/null | tr -d '\r')
  echo "$((x + w / 2)) $((y + h / 2))"
}
# The tray of a 1280 x 800 virtual desktop holds this one icon at its bottom right.
right_click_tray() {
  xdotool mousemove 1270 790 click 3
}
open_menu() {  # open_menu ROWS: the menu from a right click, read against ROWS
  right_click_tray
  # Away from the icon, so that its tooltip does not cover the menu; off the menu too.
  xdotool mousemove 100 100
  drive menu 4000 "$1"
}

key='HKCU\Software\Ferrowind\quillbox\Setting'
seed() {  # seed NAME TYPE VALUE
  run reg add "$key" /v "$1" /t "$2" /d "$3" /f </dev/null >/dev/null 2>&1
}
start_quillbox() {
  run "$build/quillbox.exe" </dev/null >"$root/quillbox.out" 2>&1 &
  quillbox_pid=$!
}
wait_exit() {
  for _ in $(seq 100); do kill -0 "$quillbox_pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

seed server REG_SZ "$QUILLBOX_TEST_POP3_HOST"
seed portPOP REG_DWORD "$QUILLBOX_TEST_POP3_PORT"
seed user REG_SZ "$QUILLBOX_TEST_POP3_USER"
seed pass REG_SZ "$QUILLBOX_TEST_POP3_PASS"  # plain text is read as the password
seed timeout REG_DWORD 1000
seed writelog REG_DWORD 1
seed log-file REG_SZ 'c:\quillbox.log'
journal="$WINEPREFIX/drive_c/quillbox.log"

echo "wine-gui-test: a profile with a mailbox of 4 messages, interval 1 s"
start_quillbox
# The first check comes one interval after the start, when the window has long hidden itself.
drive wait-tip "Получена новая почта (4)" 15000 || true
drive wait-hidden 5000 || true
expect "the journal file is open" test -f "$journal"
# A restarted shell has lost every icon: the program adds its own again, as it stands.
drive tray-shows-new-mail || true
drive tray-forget || true
sleep 1.5  # a check tick passes: it only modifies the icon, which brings nothing back
drive tray-shows-new-mail no || true
drive announce-taskbar || true
drive tray-shows-new-mail || true
drive wait-tip "Получена новая почта (4)" 5000 || true
open_menu NNNSNSN || true
shot tray-menu
drive choose-from-bottom 2 || true   # "О программе"
drive wait-visible 3000 || true
sleep 0.5
shot about
drive gradient || true
expect_colour "Закрыть is white on pure blue" 'r == 0 && g == 0 && b == 255' 1011 -30 -10
expect_colour "the picture shows its blue field" 'r == 0 && b > 100' 1004 0 -22
# The picture takes the mouse capture on a move over it and shows its hot bitmap; the
# next move, here one off the picture onto the gradient below it, gives the normal one
# back. (Under Wine's virtual desktop a window of ours keeps the capture only while the
# pointer is over a window of this program, so the move stays inside the About window.)
read -r x y < <(centre_of 1004)
xdotool mousemove "$x" "$y"
sleep 0.5
expect_colour "under the mouse the picture lights up" 'r > 200' 1004 0 -22
shot about-hover
xdotool mousemove "$x" "$((y + 70))"
sleep 0.5
expect_colour "the first move off the picture brings its normal face back" 'r == 0 && b > 100' 1004 0 -22
read -r x y < <(centre_of 1011)
xdotool mousemove "$x" "$y" click 1   # "Закрыть"
drive wait-hidden 3000 || true
open_menu NNNSNSN || true
drive choose-from-bottom 1 || true   # "Выход"
drive wait-gone 5000 || true
expect "the process ended" wait_exit
expect "the journal file is gone" test ! -e "$journal"
quillbox_pid=""

echo "wine-gui-test: no password and the journal off"
run reg delete "$key" /v pass /f </dev/null >/dev/null 2>&1
seed writelog REG_DWORD 0
start_quillbox
drive wait-tip "Проверка почты (Писем нет)" 15000 || true
sleep 1.5  # a tick of the check timer passes: the gate keeps it from checking
drive wait-hidden 5000 || true
open_menu NGGSNSN || true
shot tray-menu-grayed
drive choose-from-bottom 1 || true
drive wait-gone 5000 || true
expect "the process ended" wait_exit
quillbox_pid=""

if [ "$failures" != 0 ]; then
  echo "wine-gui-test: $failures failed" >&2
  exit 1
fi
echo "wine-gui-test: passed"
