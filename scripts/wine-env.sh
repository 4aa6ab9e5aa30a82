#!/usr/bin/env bash
# A Wine environment for running the Windows build's tests and programs.
#   eval "$(scripts/wine-env.sh start ROOT)"   creates a prefix under ROOT, starts a persistent
#                                             wineserver and prints the export lines to use
#   scripts/wine-env.sh stop ROOT             stops that wineserver and removes the prefix
#   scripts/wine-env.sh run ROOT PROGRAM...   runs a program in the environment under ROOT,
#                                             started first if need be (ctest's emulator)
# Run Windows programs through scripts/wine-run.sh (ctest does): it adds the Russian locale
# that gives code page 1251, for Wine alone.
# An initialised prefix and the locale are kept under ~/.cache/quillbox-wine
# (QUILLBOX_WINE_CACHE overrides it); a prefix is copied from there in well under a second
# instead of booted in ten. Only the export lines go to stdout; progress goes to stderr.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command=${1:?start or stop}
root=${2:?root directory}
prefix="$root/wine-prefix"

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"  # no Mono/Gecko prompts

if [ "$command" = run ]; then
  shift 2
  # The first program to come starts the environment; the others wait for it.
  if [ ! -s "$root/env" ]; then
    mkdir -p "$root"
    (
      flock 9
      # Not handed on: the wineserver it leaves running would hold the lock.
      [ -s "$root/env" ] || { "$0" start "$root" 9>&- >"$root/env.new" && mv "$root/env.new" "$root/env"; }
    ) 9>"$root/lock"
  fi
  . "$root/env"
  # Under load Wine now and then fails to start a program at all: it ends with 1 within
  # milliseconds, before the program's first instruction, saying nothing (the quickest of
  # our programs takes a tenth of a second). Such a start, which ran nothing, is tried once
  # more.
  started=$(date +%s%N)
  status=0
  "$here/wine-run.sh" "$@" || status=$?
  if [ "$status" = 1 ] && [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 50 ]; then
    echo "wine-env: Wine did not start $1; trying once more" >&2
    exec "$here/wine-run.sh" "$@"
  fi
  exit "$status"
fi

# Ends the wineserver of the prefix under ROOT, with every program of it, and removes it.
remove_prefix() {
  if [ -d "$prefix" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$prefix"  # a copy of the cached prefix, some 700 MB
  fi
}

if [ "$command" = stop ]; then
  remove_prefix
  rm -f "$root/env"
  exit 0
fi
[ "$command" = start ] || { echo "wine-env: start or stop, not $command" >&2; exit 2; }

cache=${QUILLBOX_WINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillbox-wine}
export QUILLBOX_WINE_CACHE="$cache"  # where wine-run.sh finds the locale
# The cached prefix is remade when Wine or the way it is prepared here changes.
recipe="$(wine --version 2>/dev/null), prefix 2"

# Wine takes the code page from LC_CTYPE's name (1251 for ru_RU) and the charset of Unix
# file names from the host's locale data: without that data every non-ASCII file name
# fails. The data is compiled once into the cache, so the host's locales stay untouched.
make_locale() {
  localedef -i ru_RU -f UTF-8 "$1/ru_RU.UTF-8" >/dev/null 2>&1 && return 0
  echo "wine-env: could not compile the ru_RU.UTF-8 locale (package locales); non-ASCII file names will fail" >&2
  return 1
}

# Boots a new prefix at $WINEPREFIX the way the tests need it.
boot_prefix() {
  "$here/wine-run.sh" wineboot -i >/dev/null 2>&1
  wineserver -w
  # Without Wine's own fonts every face falls back and caption buttons break.
  if compgen -G '/usr/share/wine/fonts/*.ttf' >/dev/null; then
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  else
    echo "wine-env: Wine's fonts are missing (package fonts-wine); windows will look wrong" >&2
  fi
  # A virtual desktop gives window frames and a tray, and closes windows without delay.
  "$here/wine-run.sh" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  "$here/wine-run.sh" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f >/dev/null 2>&1
  # A crashing program must end with its exception code at once. The default debugger,
  # winedbg --auto, shows a dialog that waits for a click when there is a display, and
  # without one ends the program with code 0 about one time in five.
  "$here/wine-run.sh" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d 'cmd.exe /c exit' /f >/dev/null 2>&1
  "$here/wine-run.sh" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
}

# Prefixes are kept one per recipe, so that checkouts of different ages can share the cache.
store="$cache/prefix-$(printf '%s' "$recipe" | tr -c 'A-Za-z0-9.\n' '-')"
mkdir -p "$root" "$cache"
(
  # One builder at a time; the others wait and then copy its result.
  flock 9
  if [ ! -d "$cache/locpath/ru_RU.UTF-8" ]; then
    rm -rf "$cache/locpath.new" && mkdir -p "$cache/locpath.new"
    make_locale "$cache/locpath.new" && mv "$cache/locpath.new" "$cache/locpath"
  fi
  if [ ! -d "$store" ]; then
    echo "wine-env: preparing a Wine prefix for the cache ($recipe)" >&2
    rm -rf "$store.new"
    WINEPREFIX="$store.new" boot_prefix
    mv "$store.new" "$store"
  fi
  remove_prefix  # a second start under the same ROOT begins afresh
  cp -a "$store" "$prefix"
) 9>"$cache/lock"

# A persistent wineserver, warmed up by one program with every stream redirected:
# without it each test program waits seconds for Wine's helpers to let go of its stderr.
wineserver -p </dev/null >/dev/null 2>&1
"$here/wine-run.sh" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true

cat <<EOF
export WINEPREFIX='$WINEPREFIX'
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES='$WINEDLLOVERRIDES'
export QUILLBOX_WINE_CACHE='$QUILLBOX_WINE_CACHE'
EOF
