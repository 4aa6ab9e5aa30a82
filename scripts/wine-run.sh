#!/bin/sh
# Runs a Windows program under Wine as a Russian Windows runs it: code page 1251 (Wine takes
# it from the locale's name; the ANSI calls of earlier versions stored the profile in it)
# with UTF-8 Unix file names, and no debug output.
#   scripts/wine-run.sh program.exe [arguments]     also: wine-run.sh wineboot, reg, ...
# The user interface language is Russian too, unless QUILLBOX_WINE_UI_LOCALE names another
# locale (en_US.UTF-8): Wine takes that language from LC_MESSAGES, the code page stays.
# ctest uses it as the cross build's emulator. scripts/wine-env.sh sets up the prefix, the
# persistent wineserver that makes it fast, and the compiled locale it uses here.
cache=${QUILLBOX_WINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillbox-wine}
if [ -d "$cache/locpath/ru_RU.UTF-8" ]; then
  export LOCPATH="$cache/locpath"
fi
if [ -n "${QUILLBOX_WINE_UI_LOCALE:-}" ]; then
  for variable in $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p'); do unset "$variable"; done
  unset LANGUAGE
  export LANG=ru_RU.UTF-8 LC_MESSAGES="$QUILLBOX_WINE_UI_LOCALE"
else
  export LC_ALL=ru_RU.UTF-8
fi
export WINEDEBUG="${WINEDEBUG--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES-mscoree,mshtml=;winemenubuilder.exe=d}"
case "$1" in
  wineboot | winecfg | wineconsole | winepath) exec "$@" ;;
  *) exec wine "$@" ;;
esac
