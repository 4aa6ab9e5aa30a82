#!/usr/bin/env bash
# The Windows packages as a user meets them. The zip holds the program; the installer,
# under Wine in a fresh prefix with a virtual desktop in a private X display, installs
# silently for this user alone (with the start at login), leaves the files, the Start-menu
# shortcut and the registry values it promises, and the program starts from the
# shortcut's target and shows its tray icon; the silent uninstall, run while the program
# is running, then takes all of it away again and leaves the user's settings and journal.
#   tests/packaging/check-windows-packages.sh BUILD_DIR VERSION [SHOT_DIR]
# BUILD_DIR is the windows preset's build; a screenshot of the installed program's tray
# icon goes to SHOT_DIR (BUILD_DIR/package-shots). Exits 77 (a skip for ctest) when a
# tool it needs is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?build directory}" && pwd)
version=${2:?version}
shots=${3:-$build/package-shots}
setup=$build/quillbox-$version-setup.exe
zip=$build/quillbox-$version-win64.zip
files=$here/tests/packaging/windows-files.py

for tool in Xvfb wine import python3; do
  command -v "$tool" >/dev/null || { echo "windows-packages: skipped, $tool is missing"; exit 77; }
done
if [ ! -f "$setup" ]; then
  command -v makensis >/dev/null || { echo "windows-packages: skipped, makensis is missing (package nsis)"; exit 77; }
  echo "windows-packages: $setup is missing; build the windows preset" >&2
  exit 1
fi
for file in "$zip" "$build/quillbox.exe" "$build/quillbox_gui_driver.exe"; do
  [ -f "$file" ] || { echo "windows-packages: $file is missing; build the windows preset" >&2; exit 1; }
done

failures=0
expect() {  # expect DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "  ok: $what"; else echo "  FAILED: $what"; failures=$((failures + 1)); fi
}

echo "windows-packages: the zip"
expect "the zip holds Quillbox/quillbox.exe and nothing else" \
  test "$(python3 -m zipfile -l "$zip" | awk 'NR > 1 { print $1 }' | tr '\n' ' ')" = "Quillbox/ Quillbox/quillbox.exe "
unzipped() { python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("Quillbox/quillbox.exe"))' "$zip"; }
expect "its quillbox.exe is the program built" cmp -s <(unzipped) "$build/quillbox.exe"

root=$(mktemp -d /tmp/quillbox-windows-packages.XXXXXX)
xvfb_pid="" quillbox_pid=""
cleanup() {
  [ -n "$quillbox_pid" ] && kill "$quillbox_pid" 2>/dev/null || true
  "$here/scripts/wine-env.sh" stop "$root" >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
mkdir -p "$shots"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$root/display" 2>"$root/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$root/display")"
eval "$("$here/scripts/wine-env.sh" start "$root")"

run() { "$here/scripts/wine-run.sh" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
unix_path() { "$here/scripts/wine-run.sh" winepath -u "$1" 2>/dev/null; }
drive() {  # one step of the tray driver, its report line, a failure counted
  local out status=0
  out=$("$here/scripts/wine-run.sh" "$build/quillbox_gui_driver.exe" "$@" </dev/null 2>/dev/null | tr -d '\r') || status=$?
  echo "  $*: $out"
  [ "$status" = 0 ] || failures=$((failures + 1))
}
# The values of a registry key, one "NAME TYPE DATA" line each, sorted.
values_of() {
  run reg query "$1" | sed -n 's/^    \([^ ].*\)    \(REG_[A-Z_]*\)    \(.*\)$/\1 \2 \3/p' | sort || true
}
# What a silent uninstall must bring back: every file of the user's part of the prefix
# and every value under HKCU, except what Wine itself changes as programs run.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -print | sort) >"$1.files"
  run reg export HKCU 'C:\snapshot.reg' >/dev/null
  iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/snapshot.reg" | tr -d '\r' |
    awk '/^\[/ { key = $0; next } /^"/ { print key " " $0 }' |
    sort >"$1.registry"
  rm -f "$WINEPREFIX/drive_c/snapshot.reg"
}

local_appdata=$(run cmd.exe /c echo %LOCALAPPDATA%)
appdata=$(run cmd.exe /c echo %APPDATA%)
install_dir="$local_appdata\\Programs\\Quillbox"
program="$install_dir\\quillbox.exe"
shortcut=$(unix_path "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Quillbox.lnk")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillbox'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
approved_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
settings_key='HKCU\Software\Ferrowind\quillbox\Setting'

# The user's own: settings with no password (so nothing is checked) and an old journal.
run reg add "$settings_key" /v server /d pop.example.invalid /f >/dev/null
run reg add "$settings_key" /v user /d reader /f >/dev/null
run reg add "$settings_key" /v writelog /t REG_DWORD /d 0 /f >/dev/null
journal_dir=$(unix_path "$local_appdata\\Quillbox")
mkdir -p "$journal_dir"
printf 'a journal line of an earlier run\r\n' >"$journal_dir/quillbox.log"
snapshot "$root/before"

echo "windows-packages: silent install into $install_dir"
status=0
WINEDEBUG=fixme+shell "$here/scripts/wine-run.sh" "$setup" /S /StartAtLogin </dev/null >/dev/null 2>"$root/setup.log" || status=$?
expect "the installer ended with 0" test "$status" = 0
expect "the folder holds quillbox.exe and uninstall.exe" \
  test "$(ls "$(unix_path "$install_dir")" 2>/dev/null | tr '\n' ' ')" = "quillbox.exe uninstall.exe "
expect "its quillbox.exe is the program built" cmp -s "$(unix_path "$program")" "$build/quillbox.exe"
expect "the program's version resource says $version" \
  test "$("$files" product-version "$(unix_path "$program")")" = "$version"

{ read -r target; read -r working_dir; read -r app_id; } < <("$files" shortcut "$shortcut" 2>/dev/null || printf '\n\n\n')
expect "the Start-menu shortcut starts $target" test "$target" = "$program"
expect "the shortcut's working folder is the installation" test "$working_dir" = "$install_dir"
if [ -n "$app_id" ]; then
  expect "the shortcut's AppUserModelID is $app_id" test "$app_id" = Ferrowind.Quillbox
else
  # Wine 8 keeps no property store in a shortcut: its stubs take the value and report
  # success. What can be seen is that the installer set and committed one.
  expect "the installer set the shortcut's AppUserModelID (Wine keeps none)" \
    sh -c "grep -q 'propertystore_SetValue' '$root/setup.log' && grep -q 'propertystore_Commit' '$root/setup.log'"
fi

installed_size=$(( ($(stat -c %s "$(unix_path "$program")") + $(stat -c %s "$(unix_path "$install_dir\\uninstall.exe")")) / 1024 ))
estimated=$(values_of "$uninstall_key" | sed -n 's/^EstimatedSize REG_DWORD //p')
expect "EstimatedSize ${estimated:-none} is the installed size, $installed_size KB" \
  test "$((estimated))" -ge "$((installed_size - 4))" -a "$((estimated))" -le "$((installed_size + 4))"
expected_values=$(sort <<EOF
DisplayIcon REG_SZ $program,0
DisplayName REG_SZ Quillbox
DisplayVersion REG_SZ $version
InstallLocation REG_SZ $install_dir
NoModify REG_DWORD 0x1
NoRepair REG_DWORD 0x1
Publisher REG_SZ Ferrowind
QuietUninstallString REG_SZ "$install_dir\\uninstall.exe" /S
UninstallString REG_SZ "$install_dir\\uninstall.exe"
EOF
)
seen_values=$(values_of "$uninstall_key" | grep -v -e '^EstimatedSize ' -e '^URLInfoAbout ')
expect "the Uninstall entry holds its values" diff -u <(echo "$expected_values") <(echo "$seen_values")
expect "the start at login runs the installed program" \
  test "$(values_of "$run_key" | grep '^Quillbox ')" = "Quillbox REG_SZ \"$program\""

echo "windows-packages: the program from the shortcut's target"
"$here/scripts/wine-run.sh" "$target" </dev/null >"$root/quillbox.out" 2>&1 &
quillbox_pid=$!
drive wait-tip "Проверка почты" 15000
drive wait-hidden 5000
import -window root "$shots/installed-tray.png"
echo "  screenshot $shots/installed-tray.png"

echo "windows-packages: silent uninstall, with the program running"
# Task Manager's switch for the start at login, as a user who turned it off leaves it.
run reg add "$approved_key" /v Quillbox /t REG_BINARY /d 030000000000000000000000 /f >/dev/null
quiet=$(values_of "$uninstall_key" | sed -n 's/^QuietUninstallString REG_SZ //p')
uninstaller=${quiet#\"} && uninstaller=${uninstaller%%\"*}
expect "the quiet uninstall is the uninstaller with /S" test "$quiet" = "\"$uninstaller\" /S"
status=0
"$here/scripts/wine-run.sh" "$uninstaller" /S </dev/null >/dev/null 2>&1 || status=$?
expect "the uninstaller ended with 0" test "$status" = 0
# It goes on from a copy of itself, and ends by removing the folder.
gone() { for _ in $(seq 150); do [ ! -e "$1" ] && return 0; sleep 0.1; done; return 1; }
expect "the installation folder is gone" gone "$(unix_path "$install_dir")"
drive wait-gone 5000
ended() { for _ in $(seq 100); do kill -0 "$quillbox_pid" 2>/dev/null || return 0; sleep 0.1; done; return 1; }
expect "the running program was closed" ended
quillbox_pid=""
expect "the shortcut is gone" test ! -e "$shortcut"
expect "the Uninstall entry is gone" test -z "$(values_of "$uninstall_key")"
expect "the start at login is gone" test -z "$(values_of "$run_key" | grep '^Quillbox ' || true)"
expect "its Task Manager switch is gone" test -z "$(values_of "$approved_key" | grep '^Quillbox ' || true)"
expect "the settings are kept" test "$(values_of "$settings_key" | tr '\n' ' ')" = \
  "server REG_SZ pop.example.invalid user REG_SZ reader writelog REG_DWORD 0x0 "
expect "the journal is kept" test "$(cat "$journal_dir/quillbox.log")" = $'a journal line of an earlier run\r'
snapshot "$root/after"
expect "no other file is left or missing (- before the install, + after the uninstall)" \
  diff -u "$root/before.files" "$root/after.files"
expect "no other registry value is left or missing" diff -u "$root/before.registry" "$root/after.registry"

if [ "$failures" != 0 ]; then
  echo "windows-packages: $failures failed" >&2
  exit 1
fi
echo "windows-packages: passed"
