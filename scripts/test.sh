#!/usr/bin/env bash
# Builds Quillbox and passes every test: native, sanitizers, and the Windows build under
# Wine, with the real mail servers started on loopback for the tests that need them.
#   scripts/test.sh            everything
#   scripts/test.sh linux      one preset: linux, asan, windows or fuzz
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

"$here/scripts/install-deps.sh"

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux asan windows fuzz)
jobs=$(nproc)

# Real servers for the "realserver" tests; their ports reach the tests through the environment.
servers_root=$(mktemp -d /tmp/quillbox-servers.XXXXXX)
chmod 755 "$servers_root"
cleanup() {
  "$here/scripts/servers.sh" stop "$servers_root" || true
  if [ -n "${wine_env_root:-}" ]; then
    "$here/scripts/wine-env.sh" stop "$wine_env_root" || true
    rm -rf "$wine_env_root"
  fi
  rm -rf "$servers_root"
}
trap cleanup EXIT
if [ -x "$here/scripts/servers.sh" ]; then
  eval "$("$here/scripts/servers.sh" start "$servers_root")"
fi

for preset in "${presets[@]}"; do
  echo "=== $preset (set-up and earlier presets took $((SECONDS / 60)) min $((SECONDS % 60)) s)"
  # --- Fuzz smoke: each libFuzzer target for 30 s, all at once; fails on any finding.
  if [ "$preset" = fuzz ]; then
    "$here/scripts/fuzz.sh" 30
    continue
  fi
  # ---
  if [ "$preset" = windows ] && [ -x "$here/scripts/wine-env.sh" ]; then
    wine_env_root=$(mktemp -d /tmp/quillbox-wine.XXXXXX)
    eval "$("$here/scripts/wine-env.sh" start "$wine_env_root")"
  fi
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
echo "=== all passed in $((SECONDS / 60)) min $((SECONDS % 60)) s"
