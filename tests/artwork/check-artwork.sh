#!/usr/bin/env bash
# The committed pictures in res/ are what res/make-artwork.py draws today: a drawing
# changed without running the script again, or an icon size left over from an older
# set, would let the tray, the About window and the installed icons drift apart; and
# each icon of the theme is there in every size.
#   tests/artwork/check-artwork.sh
set -euo pipefail
res=$(cd "$(dirname "$0")/../../res" && pwd)
fresh=$(mktemp -d /tmp/quillbox-artwork.XXXXXX)
trap 'rm -rf "$fresh"' EXIT

python3 "$res/make-artwork.py" "$fresh"
faults=0
while read -r file; do
  cmp -s "$fresh/$file" "$res/$file" || { echo "check-artwork: res/$file differs from what make-artwork.py draws" >&2; faults=$((faults + 1)); }
done < <(cd "$fresh" && find . -type f | sed 's|^\./||' | sort)
# Every file of the icon theme comes from the script.
while read -r file; do
  [ -f "$fresh/$file" ] || { echo "check-artwork: res/$file is not drawn by make-artwork.py" >&2; faults=$((faults + 1)); }
done < <(cd "$res" && find icons/hicolor -type f | sort)
# Each icon of the theme is there in every size the icon themes look for, beside its SVG:
# a desktop that takes no SVG, or looks for a size first, finds it all the same.
while read -r svg; do
  context_name=${svg#icons/hicolor/scalable/}
  for size in 16 22 24 32 48 64 128 256; do
    [ -f "$res/icons/hicolor/${size}x$size/${context_name%.svg}.png" ] ||
      { echo "check-artwork: res/$svg has no ${size}x$size/${context_name%.svg}.png" >&2; faults=$((faults + 1)); }
  done
done < <(cd "$res" && find icons/hicolor/scalable -name '*.svg' | sort)
# Each Windows icon holds a picture for every scale the tray and the caption use.
for icon in idle newmail error; do
  sizes=$(python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read()
entries = [struct.unpack_from("<BBBBHHII", data, 6 + 16 * i) for i in range(struct.unpack_from("<3H", data)[2])]
print(" ".join("%dx%d/%d" % (e[0], e[1], e[5]) for e in entries))' "$res/icons/$icon.ico")
  [ "$sizes" = "16x16/32 20x20/32 24x24/32 32x32/32 48x48/32" ] ||
    { echo "check-artwork: res/icons/$icon.ico holds $sizes, not 16, 20, 24, 32 and 48 pixels in 32-bit colour" >&2; faults=$((faults + 1)); }
done
[ "$faults" = 0 ] || { echo "check-artwork: run python3 res/make-artwork.py and commit what it writes" >&2; exit 1; }
echo "check-artwork: $(cd "$fresh" && find . -type f | wc -l) files as drawn"
