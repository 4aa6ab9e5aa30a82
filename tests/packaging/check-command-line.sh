#!/usr/bin/env bash
# The Linux program's command line: --help, --version and a refusal answer without a
# display (and so never reach the toolkit), Qt's own options are taken, anything else is
# refused, a word of the service's hands the whole command line to the service program,
# and with no option of ours it starts and stays (in the tray).
#   tests/packaging/check-command-line.sh PROGRAM VERSION
set -euo pipefail
program=${1:?program}
version=${2:?version}
root=$(mktemp -d /tmp/quillbox-command-line.XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$root"' EXIT
mkdir -m 700 "$root/runtime"
failures=0

# ARGUMENTS | exit status | what stdout or stderr must hold (a grep pattern). Each runs
# without a display: the toolkit would end the program with an abort of its own.
cases=(
  "--version|0|^quillbox $version\$"
  "--help|0|^      --version  show the version and exit\$"
  "-h|0|^Usage: quillbox \[--help | --version\]\$"
  "--bogus --help|0|^Usage: quillbox"
  "-platform offscreen --version|0|^quillbox $version\$"
  "--display :99 -style=fusion -reverse --version|0|^quillbox $version\$"
  "--bogus|2|^quillbox: unknown option '--bogus' (quillbox --help lists the options)\$"
  "mailbox|2|unknown option 'mailbox'"
  "-display :99 -bogus|2|unknown option '-bogus'"
  "-platform=offscreen|2|unknown option '-platform=offscreen'"
  "-platform|2|option '-platform' needs a value"
  "--help|0|^Without a desktop: quillbox --service \[--check\], quillbox --set-password MAILBOX\$"
  "--service --help|0|^Usage: quillbox --service \[--check\]\$"
  "--check --version|0|^quillbox $version\$"
  "--service --bogus|2|^quillbox: unknown option '--bogus' (quillbox --help lists the options)\$"
  "-platform offscreen --service|2|unknown option '-platform'"
  "--set-password|2|option '--set-password' needs a mailbox"
  "--service --check|3|^No mailbox is set up in the profile .*/quillbox.conf\$"
)
for case in "${cases[@]}"; do
  IFS='|' read -r arguments status pattern <<<"$case"
  seen=0
  # shellcheck disable=SC2086 # the arguments are words
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$root" XDG_RUNTIME_DIR="$root/runtime" \
        "$program" $arguments 2>&1) || seen=$?
  if [ "$seen" = "$status" ] && grep -q -e "$pattern" <<<"$out"; then
    echo "  ok: quillbox $arguments: exit $seen"
  else
    echo "  FAILED: quillbox $arguments: exit $seen (expected $status, output matching '$pattern'):"
    sed 's/^/    /' <<<"$out"
    failures=$((failures + 1))
  fi
done

# No option of ours: the program starts and runs until it is ended.
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$root" XDG_CONFIG_HOME="$root/config" \
  XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/runtime" \
  "$program" -platform offscreen >"$root/out" 2>&1 &
pid=$!
sleep 1
if kill -0 "$pid" 2>/dev/null; then
  echo "  ok: quillbox -platform offscreen: runs"
else
  echo "  FAILED: quillbox -platform offscreen ended at once:"
  sed 's/^/    /' "$root/out"
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] || exit 1
echo "check-command-line: passed"
