#!/usr/bin/env bash
# The Debian package that cpack made in BUILD_DIR/packages.
#   tests/packaging/check-deb.sh lint BUILD_DIR VERSION
#       lintian finds no error and no warning (any left would be overridden, with its
#       reason, in the package), the AppStream metainfo and the desktop entry validate,
#       the control fields carry the version and the computed dependencies, every
#       icon is there in the PNG sizes of the icon themes beside its SVG, and the
#       service's systemd user unit starts the installed program
#   tests/packaging/check-deb.sh install BUILD_DIR VERSION [SHOT_DIR]
#       apt-get installs it with its dependencies from the distribution; the installed
#       quillbox prints its version, starts from its desktop entry in a private X display
#       and docks its icon in an XEmbed tray (trayer), with a screenshot in SHOT_DIR
#       (BUILD_DIR/package-shots); `quillbox --service --check` reaches the installed
#       service program, and systemd-analyze verifies the installed unit; apt-get remove
#       then leaves no file of it behind.
#       This changes the machine, so it needs root and skips otherwise (exit 77), and it
#       will not replace a quillbox package that is installed already.
set -euo pipefail
mode=${1:?lint or install}
build=$(cd "${2:?build directory}" && pwd)
version=${3:?version}
shots=${4:-$build/package-shots}
name=check-deb-$mode
skip() { echo "$name: skipped, $*"; exit 77; }
fail() { echo "$name: FAILED: $*" >&2; exit 1; }
step() { echo "$name: $*"; }

shopt -s nullglob
debs=("$build"/packages/quillbox_"$version"_*.deb)
[ ${#debs[@]} = 1 ] || fail "expected one quillbox_${version}_*.deb in $build/packages, found ${#debs[@]} (cpack makes it)"
deb=${debs[0]}
root=$(mktemp -d /tmp/quillbox-deb.XXXXXX)
chmod 755 "$root"

if [ "$mode" = lint ]; then
  trap 'rm -rf "$root"' EXIT
  for tool in lintian appstreamcli desktop-file-validate dpkg-deb; do
    command -v "$tool" >/dev/null || skip "$tool is missing (scripts/install-deps.sh)"
  done
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = quillbox ] || fail "Package: is '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "Version: is '$(field Version)', not the project's $version"
  depends=$(field Depends)
  for library in libc6 libqt6widgets6 libssl3 libsodium23 libdbus-1-3 libcanberra0 qt6-qpa-plugins; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends: lacks $library: $depends"
  done
  step "control: quillbox $version, depends on $depends"
  # Lintian reads the overrides the package carries; what is left of error or warning fails.
  status=0
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$root/lintian.out" 2>&1 || status=$?
  grep -v 'running with root privileges' "$root/lintian.out" || true
  [ "$status" = 0 ] || fail "lintian reports the findings above"
  step "lintian: no error, no warning"
  dpkg-deb -x "$deb" "$root/tree"
  metainfo=("$root"/tree/usr/share/metainfo/*.metainfo.xml)
  [ ${#metainfo[@]} = 1 ] || fail "expected one metainfo file in usr/share/metainfo, found ${#metainfo[@]}"
  appstreamcli validate --no-net "${metainfo[0]}" || fail "appstreamcli refuses ${metainfo[0]##*/}"
  grep -q "<release version=\"$version\"" "${metainfo[0]}" || fail "the metainfo has no release $version"
  desktop_id=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "${metainfo[0]}")
  [ -f "$root/tree/usr/share/applications/$desktop_id" ] || fail "the metainfo's desktop entry '$desktop_id' is not in the package"
  desktop-file-validate "$root/tree/usr/share/applications/$desktop_id" || fail "desktop-file-validate refuses $desktop_id"
  step "appstreamcli and desktop-file-validate: ${metainfo[0]##*/} and $desktop_id are valid"
  # Every icon the package installs, in each size the icon themes look for.
  icons=0
  while read -r svg; do
    context_name=${svg#"$root"/tree/usr/share/icons/hicolor/scalable/}
    for size in 16 22 24 32 48 64 128 256; do
      [ -f "$root/tree/usr/share/icons/hicolor/${size}x$size/${context_name%.svg}.png" ] ||
        fail "the package has ${context_name} but no ${size}x$size/${context_name%.svg}.png"
    done
    icons=$((icons + 1))
  done < <(find "$root/tree/usr/share/icons/hicolor/scalable" -name '*.svg' | sort)
  [ "$icons" -gt 0 ] || fail "the package installs no icon"
  step "icons: $icons, each as SVG and in the 8 PNG sizes"
  unit=$root/tree/usr/lib/systemd/user/quillbox.service
  [ -f "$unit" ] || fail "the package has no usr/lib/systemd/user/quillbox.service"
  grep -qx 'ExecStart=/usr/bin/quillbox --service' "$unit" || fail "quillbox.service does not start /usr/bin/quillbox --service"
  [ -x "$root/tree/usr/libexec/quillbox/quillbox-service" ] || fail "the package has no usr/libexec/quillbox/quillbox-service"
  step "the service: its unit starts /usr/bin/quillbox --service, its program among the helpers"
  exit 0
fi
[ "$mode" = install ] || fail "the mode is lint or install, not $mode"

# ---- install -------------------------------------------------------------------------------
[ "$(id -u)" = 0 ] || { rm -rf "$root"; skip "installing a package needs root (CI runs this as root)"; }
for tool in apt-get dpkg Xvfb trayer xdotool import convert; do
  command -v "$tool" >/dev/null || { rm -rf "$root"; skip "$tool is missing (scripts/install-deps.sh)"; }
done
if dpkg-query -W -f='${db:Status-Abbrev}' quillbox 2>/dev/null | grep -q '^.i'; then
  rm -rf "$root"
  skip "a quillbox package is installed already; this test installs and removes its own"
fi
installed="" pids=() quillbox_pid=""
export DEBIAN_FRONTEND=noninteractive
apt() { apt-get -y -q -o DPkg::Lock::Timeout=120 "$@"; }
cleanup() {
  local status=$?
  [ -n "$quillbox_pid" ] && kill "$quillbox_pid" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$installed" ] && apt remove quillbox >/dev/null 2>&1 || true
  rm -rf "$root"
  exit $status
}
trap cleanup EXIT
mkdir -p "$shots"

# What the package brings that the machine did not have; after the removal none of it may
# be there.
dpkg-deb -c "$deb" | awk '{ print substr($0, index($0, "./") + 1) }' | sed 's|/$||' | grep -v '^$' >"$root/contents"
while read -r path; do [ -e "$path" ] || echo "$path"; done <"$root/contents" >"$root/new-paths"

installed=yes
apt install "$deb" >"$root/apt-install.log" 2>&1 ||
  { cat "$root/apt-install.log" >&2; fail "apt-get install $deb"; }
[ "$(dpkg-query -W -f='${Version}' quillbox)" = "$version" ] || fail "dpkg does not list quillbox $version as installed"
step "apt-get installed ${deb##*/} ($(wc -l <"$root/new-paths") new paths)"

out=$(env -u DISPLAY /usr/bin/quillbox --version) || fail "quillbox --version failed"
[ "$out" = "quillbox $version" ] || fail "quillbox --version printed '$out'"
env -u DISPLAY /usr/bin/quillbox --help | grep -q -- '--version' || fail "quillbox --help lists no --version"
step "quillbox --version: $out"

# The service without a desktop: the installed program hands over to its helper, which
# finds no mailbox in an empty home; the installed unit passes systemd-analyze.
mkdir -p "$root/service-home" "$root/service-runtime" && chmod 700 "$root/service-runtime"
status=0
out=$(env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$root/service-home" XDG_RUNTIME_DIR="$root/service-runtime" \
      /usr/bin/quillbox --service --check 2>&1) || status=$?
[ "$status" = 3 ] && grep -q 'quillbox.conf' <<<"$out" || fail "quillbox --service --check exited $status: $out"
if command -v systemd-analyze >/dev/null && command -v man >/dev/null; then
  out=$(XDG_RUNTIME_DIR="$root/service-runtime" systemd-analyze --user verify /usr/lib/systemd/user/quillbox.service 2>&1) ||
    fail "systemd-analyze --user verify refuses the installed unit: $out"
  [ -z "$out" ] || fail "systemd-analyze --user verify says of the installed unit: $out"
  step "the service: quillbox --service --check exits 3 in an empty home; systemd-analyze verifies its unit"
else
  step "the service: quillbox --service --check exits 3 in an empty home (no systemd-analyze to verify its unit)"
fi

# A display with an XEmbed tray, and the program as the desktop entry starts it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root/display" 2>"$root/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$root/display")"
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true \
  --transparent false >"$root/trayer.log" 2>&1 &
pids+=($!)
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/quillbox.desktop | head -n 1)
mkdir -p "$root/home" "$root/runtime" && chmod 700 "$root/runtime"
# shellcheck disable=SC2086 # the Exec line is a command and its arguments
env -u DBUS_SESSION_BUS_ADDRESS HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
  XDG_STATE_HOME="$root/home/.local/state" XDG_RUNTIME_DIR="$root/runtime" PATH=/usr/bin:/bin \
  $exec_line >"$root/quillbox.out" 2>&1 &
quillbox_pid=$!
docked_icon() {  # the program's window in trayer's panel at the bottom of the screen
  local window
  for window in $(xdotool search --onlyvisible --pid "$quillbox_pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$Y" -ge 700 ] && [ "$WIDTH" -le 64 ] && { echo "$X $Y $WIDTH $HEIGHT"; return 0; }
  done
  return 1
}
for _ in $(seq 100); do docked_icon >/dev/null && break; sleep 0.1; done
read -r x y w h < <(docked_icon) || { sed 's/^/  quillbox: /' "$root/quillbox.out" >&2; fail "no icon docked in the tray"; }
sleep 0.3  # painted
import -window root "$shots/deb-tray.png"
import -window root -crop "$((w + 64))x$((h + 16))+$((x - 32))+$((y - 8))" "$shots/deb-tray-icon.png"
convert "$shots/deb-tray-icon.png" -scale 400% "$shots/deb-tray-icon.png"
step "'$exec_line' docked its icon at $x, $y (${w}x$h); screenshots in $shots"
kill "$quillbox_pid"
wait "$quillbox_pid" 2>/dev/null || true
quillbox_pid=""

apt remove quillbox >"$root/apt-remove.log" 2>&1 ||
  { cat "$root/apt-remove.log" >&2; fail "apt-get remove quillbox"; }
installed=""
left=$(while read -r path; do [ ! -e "$path" ] || echo "$path"; done <"$root/new-paths")
[ -z "$left" ] || fail "apt-get remove left these behind: $left"
! dpkg-query -W -f='${db:Status-Abbrev}' quillbox 2>/dev/null | grep -q '^.[^n]' || fail "dpkg still knows quillbox"
step "apt-get remove left no file of the package behind"
