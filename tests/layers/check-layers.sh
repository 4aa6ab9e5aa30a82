#!/usr/bin/env bash
# The layers keep to their own: the portable folders include no OS or toolkit header, and
# the core library reaches no code of the OS layer (every OS service is handed to it).
#   tests/layers/check-layers.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?build directory}
failed=0

# Headers of the OS or a toolkit, by the names they are included with.
os_headers='^#include <(windows|winsock2|ws2tcpip|wincrypt|shellapi|commctrl|unistd|fcntl|poll|netdb|pthread|dlfcn|signal|termios)\.h>|^#include <(sys|arpa|netinet|linux)/|^#include <Q[A-Za-z]+>|^#include <(openssl|sodium|dbus|libsecret|canberra|gtk|glib)'
for folder in base text mail oauth check journal settings app controls ui; do
  if found=$(grep -rnE "$os_headers" "$here/src/$folder"); then
    echo "src/$folder includes an OS or toolkit header:"; echo "$found"; failed=1
  fi
done
if found=$(grep -nE "$os_headers" "$here"/src/platform/*.h "$here"/src/platform/*.cpp); then
  echo "the platform interfaces include an OS header:"; echo "$found"; failed=1
fi

# Symbols the core needs that neither it nor the base library defines, of namespace platform.
core=$build/src/libquillbox_core.a
base=$build/src/libquillbox_base.a
if [ -f "$core" ] && [ -f "$base" ]; then
  undefined=$(nm -C --undefined-only "$core" | awk '{$1=""; print substr($0,2)}' | sort -u)
  defined=$(nm -C --defined-only "$core" "$base" | awk 'NF>=3 {$1="";$2=""; print substr($0,3)}' | sort -u)
  if reached=$(comm -23 <(echo "$undefined") <(echo "$defined") | grep -E '^(typeinfo for |vtable for )?platform::'); then
    echo "the core library calls into the OS layer:"; echo "$reached"; failed=1
  fi
else
  echo "no core library in $build/src"; failed=1
fi
exit $failed
