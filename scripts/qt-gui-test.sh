#!/usr/bin/env bash
# The Linux desktop program end to end, as a user meets it: quillbox in a real X display
# (Xvfb) with a tray on a private session bus (scripts/qt-gui/sni-host.py, a stand-in
# StatusNotifierItem host that reads the icon's tooltip and presses it over D-Bus), a
# profile seeded in a private XDG_CONFIG_HOME pointing at a private Dovecot that holds
# mail (interval 1 s), a PulseAudio null sink that records the new-mail sound, and a fake
# xdg-open first on PATH; then once more docked in an XEmbed tray (trayer) with no bus.
# Screenshots of the About window, the open menu, each settings page, the journal viewer,
# and the docked icon's tooltip and menu are left in SHOTS for looking at.
#   scripts/qt-gui-test.sh [BUILD_DIR [SHOTS]]     BUILD_DIR: build/linux by default
# QT_GUI_KEEP=1 keeps the private folder (profile, journal, logs of every process).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/linux}" && pwd)
shots=${2:-$build/qt-gui-shots}
program=$build/quillbox
sni=$here/scripts/qt-gui/sni-host.py
# shellcheck source=qt-gui/desktop-session.sh
. "$here/scripts/qt-gui/desktop-session.sh"
if [ ! -x "$program" ]; then
  echo "qt-gui-test: $program is missing (cmake --preset linux && cmake --build --preset linux)" >&2
  exit 1
fi
# A machine without the desktop's tools skips (77) rather than fails.
for tool in Xvfb xdpyinfo xdotool import trayer dbus-daemon dbus-send gnome-keyring-daemon pulseaudio pactl parecord sox \
            dovecot; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] ||
    { echo "qt-gui-test: $tool is missing (scripts/install-deps.sh); skipped" >&2; exit 77; }
done
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null ||
  { echo "qt-gui-test: python3-dbus or python3-gi is missing; skipped" >&2; exit 77; }

root=$(mktemp -d /tmp/quillbox-qt-gui.XXXXXX)
chmod 755 "$root"  # the mail processes run as nobody
mkdir -p "$shots" "$root/bin" "$root/config/Ferrowind" "$root/state" "$root/runtime"
chmod 700 "$root/runtime"
pids=()
quillbox_pid=
cleanup() {
  local status=$?
  [ -n "$quillbox_pid" ] && kill "$quillbox_pid" 2>/dev/null || true
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i=${#session_pids[@]}-1; i>=0; i--)); do kill "${session_pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "$here/scripts/servers/dovecot.sh" stop "$root" >/dev/null 2>&1 || true
  if [ -n "${QT_GUI_KEEP:-}" ]; then echo "qt-gui-test: kept $root" >&2; else rm -rf "$root"; fi
  exit $status
}
trap cleanup EXIT

step() { echo "qt-gui-test: $*"; }
fail() {
  echo "qt-gui-test: FAILED: $*" >&2
  import -display "$DISPLAY" -window root "$shots/failure.png" 2>/dev/null || true
  [ -f "$root/quillbox.out" ] && sed 's/^/  quillbox: /' "$root/quillbox.out" >&2
  [ -f "$root/quillbox-xembed.out" ] && sed 's/^/  quillbox (XEmbed): /' "$root/quillbox-xembed.out" >&2
  exit 1
}
# wait_for SECONDS COMMAND...: until the command succeeds (the desktop session's own).
wait_for() { session_wait_for "$@"; }
shot() { import -display "$DISPLAY" -window root "$shots/$1.png"; }
visible_window() { xdotool search --onlyvisible --name "^$1\$"; }
no_visible_window() { ! visible_window "$1"; }

# ---- the world around the program ------------------------------------------------------
eval "$("$here/scripts/servers/dovecot.sh" start "$root")"
messages=$(find "$QUILLBOX_TEST_POP3_MAILDIR/cur" "$QUILLBOX_TEST_POP3_MAILDIR/new" -type f | wc -l)

start_desktop_session "$root" pulse || fail "no desktop session"
parecord --device=test.monitor --file-format=wav "$root/played.wav" 2>"$root/parecord.out" &
recorder=$!
pids+=($recorder)
sox -n -r 44100 -c 1 -b 16 "$root/new-mail.wav" synth 0.5 sine 880 vol 0.8

# The desktop's opener and the new-mail program record that they ran.
cat >"$root/bin/xdg-open" <<SCRIPT
#!/bin/sh
echo "\$1" >> "$root/opened"
SCRIPT
cat >"$root/bin/new-mail" <<SCRIPT
#!/bin/sh
echo started >> "$root/new-mail.ran"
SCRIPT
chmod 755 "$root/bin/xdg-open" "$root/bin/new-mail"

profile=$root/config/Ferrowind/quillbox.conf
cat >"$profile" <<PROFILE
[Setting]
server=$QUILLBOX_TEST_POP3_HOST
portPOP=$QUILLBOX_TEST_POP3_PORT
user=$QUILLBOX_TEST_POP3_USER
pass=$QUILLBOX_TEST_POP3_PASS
timeout=1000
sound=$root/new-mail.wav
command=https://quillbox.example/webmail
shedprog=$root/bin/new-mail
writelog=1
log-file=$root/journal.log
PROFILE
chmod 600 "$profile"
cp "$profile" "$root/seed.conf"

# ---- the program -------------------------------------------------------------------------
step "starting quillbox ($messages messages waiting)"
env XDG_CONFIG_HOME="$root/config" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/runtime" \
  PATH="$root/bin:$PATH" "$program" >"$root/quillbox.out" 2>&1 &
quillbox_pid=$!
"$sni" wait-item 10 >/dev/null || fail "the tray icon never registered"
step "tray icon: $("$sni" tooltip)"

new_mail_tip="Получена новая почта ($messages)  "
tip=$("$sni" wait-tooltip "$new_mail_tip" 15) || fail "no new-mail tooltip: $tip"
[ "$tip" = "$new_mail_tip" ] || fail "tooltip '$tip', expected '$new_mail_tip'"
step "new mail seen: tooltip '$tip'"
wait_for 10 test -s "$root/new-mail.ran" || fail "the new-mail program did not start"
step "the new-mail program ran"

# A left press while mail waits opens the mail program (here a web address, through the opener).
"$sni" activate 500 400
wait_for 5 grep -qx "https://quillbox.example/webmail" "$root/opened" || fail "the left press opened nothing"
step "left press opened $(cat "$root/opened")"

# menu PRESSES...: a right press on the icon with the pointer at (900, 700), a screenshot,
# then the keys (Down moves to the next enabled item).
# The program's windows that show now (the menu is one while it is open).
shown_windows() { { xdotool search --onlyvisible --pid "$quillbox_pid" 2>/dev/null || true; } | wc -l; }
more_windows_than() { [ "$(shown_windows)" -gt "$1" ]; }
menu() {
  local name=$1 before
  shift
  xdotool mousemove 900 700
  before=$(shown_windows)
  "$sni" context 900 700
  wait_for 5 more_windows_than "$before" || fail "the right press opened no menu"
  sleep 0.2  # painted
  [ -n "$name" ] && shot "$name"
  xdotool key --delay 60 "$@"
}

menu menu Down Down Down Down Return  # "О программе"
wait_for 5 visible_window "Quillbox 2.0" || fail "the About window did not show"
xdotool mousemove 10 750
sleep 0.4
shot about
step "the About window shows"
eval "$(xdotool getwindowgeometry --shell "$(visible_window "Quillbox 2.0" | head -1)")"
# "Закрыть" sits at 172, 98 (55 x 19) of the window's 234 x 124 dialog units.
xdotool mousemove $((X + WIDTH * 199 / 234)) $((Y + HEIGHT * 107 / 124)) click 1
wait_for 5 no_visible_window "Quillbox 2.0" || fail "\"Закрыть\" did not hide the About window"
step "\"Закрыть\" hid it"

menu "" Down Return  # "Настройки"
wait_for 5 visible_window "Настройки" || fail "the settings sheet did not show"
sleep 0.3
# The first page has the focus in its first edit; the interval is the fifth tab stop.
xdotool key --delay 40 Tab Tab Tab Tab ctrl+a
xdotool type --delay 40 2
sleep 0.2
shot settings-1
xdotool key ctrl+Tab
sleep 0.4
shot settings-2
xdotool key ctrl+Tab
sleep 0.4
shot settings-3
xdotool key Return  # "Сохранить"
wait_for 5 no_visible_window "Настройки" || fail "the settings sheet did not close on Save"
wait_for 5 grep -qx "timeout=2000" "$profile" || fail "the saved interval is not in the profile: $(cat "$profile")"
step "settings saved: $(grep -x 'timeout=.*' "$profile")"
# The password is kept protected from the first save on, and the file is the user's alone.
grep -q '^pass=.' "$profile" && ! grep -qx "pass=$QUILLBOX_TEST_POP3_PASS" "$profile" ||
  fail "the saved password is not protected: $(grep '^pass=' "$profile")"
[ "$(stat -c %a "$profile")" = 600 ] || fail "the profile is mode $(stat -c %a "$profile"), not 600"
step "the password is stored protected: $(grep '^pass=' "$profile" | cut -c1-24)..."

menu "" Down Down Down Return  # "Смотреть журнал"
wait_for 5 visible_window "Журнал" || fail "the journal viewer did not show"
# The journal is closed (and so on disk) while the viewer shows it: UTF-8, CR LF.
grep -q "Получена новая почта ($messages)"$'\r' "$root/journal.log" ||
  fail "the journal holds no new-mail line: $(cat "$root/journal.log" 2>/dev/null)"
step "the journal says: $(grep -a 'Получена' "$root/journal.log" | tr -d '\r')"
sleep 0.4
shot journal
xdotool key Return  # "Закрыть"
wait_for 5 no_visible_window "Журнал" || fail "the journal viewer did not close"
step "the journal viewer showed the journal"

menu "" Down Down Down Down Down Return  # "Выход"
wait_for 10 sh -c "! kill -0 $quillbox_pid" || fail "\"Выход\" did not end the program"
quillbox_pid=
[ ! -e "$root/journal.log" ] || fail "the journal file was not deleted at exit"
step "\"Выход\" ended the program and deleted the journal"

kill -INT "$recorder"
wait "$recorder" 2>/dev/null || true
peak=$(sox "$root/played.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.3) }' || fail "no sound was played (peak ${peak:-none})"
step "the sound was played (peak amplitude $peak)"

# ---- the same program docked in an XEmbed tray (trayer), with no tray host on a bus ----
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true \
  --transparent false >"$root/trayer.out" 2>&1 &
pids+=($!)
# The seeded profile again: the saved password's key is in the keyring of the bus left out.
mkdir -p "$root/config-xembed/Ferrowind"
cp -p "$root/seed.conf" "$root/config-xembed/Ferrowind/quillbox.conf"
step "starting quillbox again, with trayer as its tray"
env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$root/config-xembed" XDG_STATE_HOME="$root/state" \
  XDG_RUNTIME_DIR="$root/runtime" PATH="$root/bin:$PATH" "$program" >"$root/quillbox-xembed.out" 2>&1 &
quillbox_pid=$!
# The docked icon: the program's window at the bottom of the screen, in trayer's panel.
docked_icon() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$quillbox_pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$Y" -ge 700 ] && { echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"; return 0; }
  done
  return 1
}
wait_for 10 docked_icon || fail "the icon did not dock in trayer"
read -r icon_x icon_y < <(docked_icon)
# The new-mail program runs once more when the check finds the mail.
ran_twice() { [ "$(wc -l <"$root/new-mail.ran")" -ge 2 ]; }
wait_for 15 ran_twice || fail "no check found the mail"
step "docked at $icon_x, $icon_y; the check found the mail"
# Its tooltip on hover, and its menu at a right click (bottom-right corner at the pointer).
xdotool mousemove "$icon_x" "$icon_y"
sleep 2
import -display "$DISPLAY" -window root -crop 424x168+600+600 "$shots/xembed-tooltip.png"
# The menu: a window of the program taller than a tooltip, above the panel, not the
# About window (which shows for a moment at start).
menu_shown() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$quillbox_pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$window")" = "Quillbox 2.0" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$HEIGHT" -gt 80 ] && [ $((Y + HEIGHT)) -le "$icon_y" ] && return 0
  done
  return 1
}
xdotool click 3
wait_for 5 menu_shown || fail "a right click on the docked icon opened no menu"
sleep 0.2
import -display "$DISPLAY" -window root -crop 424x268+600+500 "$shots/xembed-menu.png"
xdotool key --delay 60 Down Down Down Down Down Return  # "Выход"
wait_for 10 sh -c "! kill -0 $quillbox_pid" || fail "\"Выход\" from the docked icon's menu did not end the program"
quillbox_pid=
step "the docked icon's tooltip and menu shown, \"Выход\" ended the program"
step "passed; screenshots in $shots"
