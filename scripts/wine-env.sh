#!/usr/bin/env bash
# A Wine environment for running the Windows build's tests.
#   eval "$(scripts/wine-env.sh start ROOT)"   creates a prefix under ROOT, starts a persistent
#                                             wineserver and prints the export lines to use
#   scripts/wine-env.sh stop ROOT             stops that wineserver
# An initialised prefix is kept under ~/.cache/quillbox-wine-prefix (QUILLBOX_WINE_CACHE
# overrides it) and copied, which takes well under a second instead of a fresh boot.
# Only the export lines go to stdout; progress goes to stderr.
set -euo pipefail
command=${1:?start or stop}
root=${2:?root directory}
prefix="$root/wine-prefix"

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"  # no Mono/Gecko prompts
# Wine takes code page 1251 (OEM 866) from the locale's name; the host need not have it,
# so it is given to Wine's programs only (bash would warn about it for itself).
locale=ru_RU.UTF-8
wine() { env LC_ALL=$locale wine "$@"; }
wineboot() { env LC_ALL=$locale wineboot "$@"; }

if [ "$command" = stop ]; then
  [ -d "$prefix" ] && wineserver -k 2>/dev/null || true
  exit 0
fi
[ "$command" = start ] || { echo "wine-env: start or stop, not $command" >&2; exit 2; }

cache=${QUILLBOX_WINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillbox-wine-prefix}
wine_version=$(wine --version 2>/dev/null)

# Boots a new prefix at $WINEPREFIX the way the tests need it.
boot_prefix() {
  wineboot -i >/dev/null 2>&1
  wineserver -w
  # Without Wine's own fonts every face falls back and caption buttons break.
  if ! compgen -G '/usr/share/wine/fonts/*.ttf' >/dev/null; then
    echo "wine-env: Wine's fonts are missing (package fonts-wine)" >&2
    exit 1
  fi
  cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  # A virtual desktop gives window frames and a tray, and closes windows without delay.
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f >/dev/null 2>&1
  wineserver -w
}

mkdir -p "$root" "$(dirname "$cache")"
(
  # One booter at a time; the others wait and then copy its result.
  flock 9
  if [ "$(cat "$cache/.quillbox-wine-version" 2>/dev/null)" != "$wine_version" ]; then
    echo "wine-env: booting a new Wine prefix for the cache ($wine_version)" >&2
    fresh="$cache.new.$$"
    rm -rf "$fresh" "$cache"
    WINEPREFIX="$fresh" boot_prefix
    echo "$wine_version" >"$fresh/.quillbox-wine-version"
    mv "$fresh" "$cache"
  fi
  rm -rf "$prefix"
  cp -a "$cache" "$prefix"
) 9>"$cache.lock"

# A persistent wineserver, warmed up by one program with every stream redirected:
# without it each test program waits seconds for Wine's helpers to let go of its stderr.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true

cat <<EOF
export WINEPREFIX='$WINEPREFIX'
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES='$WINEDLLOVERRIDES'
export LC_ALL=$locale
EOF
