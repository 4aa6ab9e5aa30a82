#!/usr/bin/env bash
# Builds Quillbox and passes every test: native, sanitizers, and the Windows build under
# Wine. ctest itself starts the real mail servers on loopback for the tests that need them
# (and, for the Windows build, a Wine prefix of its own).
#   scripts/test.sh            everything
#   scripts/test.sh linux      one preset: linux, asan, windows or fuzz
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

"$here/scripts/install-deps.sh"

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux asan windows fuzz)
jobs=$(nproc)

for preset in "${presets[@]}"; do
  echo "=== $preset (set-up and earlier presets took $((SECONDS / 60)) min $((SECONDS % 60)) s)"
  # --- Fuzz smoke: each libFuzzer target for 30 s, all at once; fails on any finding.
  if [ "$preset" = fuzz ]; then
    "$here/scripts/fuzz.sh" 30
    continue
  fi
  # ---
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
echo "=== all passed in $((SECONDS / 60)) min $((SECONDS % 60)) s"
