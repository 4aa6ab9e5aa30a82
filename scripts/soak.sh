#!/usr/bin/env bash
# The fault soak: RunCheck with forwarding, check after check, through fault-injecting
# proxies to a private Dovecot and Postfix (started here, under a temporary root).
#   scripts/soak.sh [--checks N] [--seed S]     ASan/LSan build, 10000 checks by default
#   scripts/soak.sh --valgrind [--checks N]     valgrind (memcheck), 300 checks by default
#   scripts/soak.sh --mode uidl [--checks N]    UIDL tracking on at every check
# Checks take turns by the count and by unique ids (UIDL tracking on, the mailbox changing
# between checks) unless --mode count or --mode uidl asks for one of them. Any other
# options go to the soak program (tests/soak/SoakMain.cpp says which).
# Both let delays run past the sessions' time-out (--late), unlike the short run in ctest.
# Fails on any failed assertion, sanitizer report, leak or growing descriptor count.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

valgrind=0
checks=
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --valgrind) valgrind=1 ;;
    --checks) checks=$2; shift ;;
    *) args+=("$1") ;;
  esac
  shift
done

if [ $valgrind = 1 ]; then
  # Memcheck wants a build without sanitizers; it runs the program some 20 times slower,
  # so the sessions get a longer time-out and the bound a larger slack.
  build=$here/build/soak
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBOX_QT=OFF -DQUILLBOX_BENCH=OFF >/dev/null
  cmake --build "$build" --target quillbox_soak -j "$(nproc)" >/dev/null
  run=(valgrind --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all --error-exitcode=3
       --track-fds=yes "$build/tests/quillbox_soak" --checks "${checks:-300}" --timeout-ms 3000 --slack-ms 20000 --late)
else
  cmake --preset asan >/dev/null
  cmake --build --preset asan --target quillbox_soak -j "$(nproc)" >/dev/null
  run=("$here/build/asan/tests/quillbox_soak" --checks "${checks:-10000}" --late --verbose)
fi

root=$(mktemp -d /tmp/quillbox-soak.XXXXXX)
chmod 755 "$root"
trap '"$here/scripts/servers.sh" stop "$root" pop3 smtp || true; rm -rf "$root"' EXIT
eval "$("$here/scripts/servers.sh" start "$root" pop3 smtp)"

echo "soak: ${run[*]} ${args[*]}"
"${run[@]}" "${args[@]}"
