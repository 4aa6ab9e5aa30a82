#!/usr/bin/env bash
# What `cmake --install` of the Linux build puts on a machine: the program, its desktop
# entry, the icon theme's pictures of it, its AppStream metainfo, manual page, copyright
# and changelog, its TLS module, its sound player and its service program with the
# service's systemd user unit, under the prefix's usual folders, and nothing else (no test
# program, no library, no header).
#   tests/install/check-install.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
root=$(mktemp -d /tmp/quillbox-install.XXXXXX)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
faults=0
fault() { echo "check-install: $*" >&2; faults=$((faults + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

sizes=(16 22 24 32 48 64 128 256)
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
libexecdir=$(sed -n 's/^CMAKE_INSTALL_LIBEXECDIR:PATH=//p' "$build/CMakeCache.txt")
expected=(bin/quillbox "${libdir:-lib}/quillbox/modules/quillbox-tls.so" "${libexecdir:-libexec}/quillbox/quillbox-play-sound"
          "${libexecdir:-libexec}/quillbox/quillbox-service" lib/systemd/user/quillbox.service
          share/applications/quillbox.desktop share/icons/hicolor/scalable/apps/quillbox.svg
          share/metainfo/example.quillbox.Quillbox.metainfo.xml share/man/man1/quillbox.1.gz
          share/doc/quillbox/copyright share/doc/quillbox/changelog.gz
          share/icons/hicolor/scalable/status/quillbox-newmail.svg
          share/icons/hicolor/scalable/status/quillbox-error.svg)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/quillbox.png" "share/icons/hicolor/${size}x${size}/status/quillbox-newmail.png"
             "share/icons/hicolor/${size}x${size}/status/quillbox-error.png")
done
if ! diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) >&2; then
  fault "the install tree differs from the expected one (- expected, + installed)"
fi

program=$prefix/bin/quillbox
if [ ! -x "$program" ] || [ "$(head -c 4 "$program" | od -An -c | tr -d ' ')" != '177ELF' ]; then
  fault "bin/quillbox is not an executable program"
fi

# TLS is loaded only when a mailbox asks for it and the sound libraries only while a sound
# plays: the program needs neither, its TLS module and its sound player do, and each lies
# where the program looks for it (a folder named relative to the program's own). The
# service program is one of the helpers: it needs no toolkit library, and takes its TLS
# module from where it lies, relative to the helper folder.
service=$prefix/${libexecdir:-libexec}/quillbox/quillbox-service
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
# Whether program looks for file in the folder it is installed in.
looks_for() {
  local from=$1 file=$2 folder looked
  folder=$(dirname "$prefix/$file")
  for looked in $(strings -a "$from" | sed -n 's|^/\{0,1\}\(\.\{1,2\}\(/.*quillbox[a-z/]*\)\{0,1\}\)$|\1|p'); do
    [ "$(cd "$(dirname "$from")/$looked" 2>/dev/null && pwd)" = "$folder" ] && return 0
  done
  return 1
}
if [ -x "$program" ]; then
  ! needed "$program" | grep -q '^lib\(ssl\|crypto\|canberra\)\.' || fault "bin/quillbox itself needs the TLS or sound library"
  for part in "${libdir:-lib}/quillbox/modules/quillbox-tls.so libssl" "${libexecdir:-libexec}/quillbox/quillbox-play-sound libcanberra"; do
    read -r file library <<<"$part"
    needed "$prefix/$file" 2>/dev/null | grep -q "^$library\." || fault "$file is missing or needs no $library"
    looks_for "$program" "$file" || fault "the program does not look for ${file##*/} where it is installed"
  done
  looks_for "$program" "${libexecdir:-libexec}/quillbox/quillbox-service" ||
    fault "the program does not look for quillbox-service where it is installed"
fi
if [ -x "$service" ]; then
  ! needed "$service" | grep -q '^lib\(Qt\|X11\|xcb\|ssl\|crypto\|canberra\)' ||
    fault "quillbox-service needs a toolkit, TLS or sound library itself"
  looks_for "$service" "${libdir:-lib}/quillbox/modules/quillbox-tls.so" ||
    fault "quillbox-service does not look for quillbox-tls.so where it is installed"
fi

# The unit starts the installed program.
unit=$prefix/lib/systemd/user/quillbox.service
if [ -f "$unit" ]; then
  grep -qx "ExecStart=$prefix/bin/quillbox --service" "$unit" || fault "quillbox.service does not start $prefix/bin/quillbox --service"
fi

# The desktop entry: valid, starting the installed program by name (so that it works from
# any prefix on PATH), with the icon name the theme's files carry.
entry=$prefix/share/applications/quillbox.desktop
if [ -f "$entry" ]; then
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" >&2 || fault "desktop-file-validate refuses quillbox.desktop"
  else
    echo "check-install: desktop-file-validate is missing, the entry's syntax goes unchecked" >&2
  fi
  value() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
  exec_line=$(value Exec) icon=$(value Icon)
  [ "${exec_line%% *}" = quillbox ] || fault "Exec= starts '${exec_line%% *}', not the installed quillbox"
  [ "$(value Type)" = Application ] || fault "Type= is not Application"
  [ "$icon" = quillbox ] || fault "Icon= is '$icon', not the name of the installed icons"
fi

# Every PNG is as large as the folder it lies in says, with an alpha channel (the
# envelope's surroundings are transparent).
for size in "${sizes[@]}"; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/quillbox.png
  [ -f "$png" ] || continue
  read -r -a head <<<"$(od -An -tu1 -w26 -N26 "$png")"
  signature="${head[*]:0:8}" chunk=$(printf '%b' "$(printf '\\%03o' "${head[@]:12:4}")")
  width=$(( (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19] ))
  height=$(( (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23] ))
  if [ "$signature" != "137 80 78 71 13 10 26 10" ] || [ "$chunk" != IHDR ]; then
    fault "${size}x${size}/apps/quillbox.png is not a PNG"
  elif [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
    fault "${size}x${size}/apps/quillbox.png is ${width}x${height}"
  elif [ "${head[25]}" != 6 ]; then
    fault "${size}x${size}/apps/quillbox.png has no alpha channel (colour type ${head[25]})"
  fi
done
svg=$prefix/share/icons/hicolor/scalable/apps/quillbox.svg
if [ -f "$svg" ] && ! grep -q '<svg xmlns="http://www.w3.org/2000/svg"[^>]* viewBox="0 0 32 32"' "$svg"; then
  fault "scalable/apps/quillbox.svg is not an SVG picture of the 32 x 32 icon"
fi

[ "$faults" = 0 ] || exit 1
echo "check-install: ${#expected[@]} files in place"
