#!/usr/bin/env bash
# The sound player's command line and exit codes, without a sound server: one file
# argument or a usage error (64); nothing that can play gives 2.
#   tests/platform/check-sound-player.sh PLAYER
set -uo pipefail
player=${1:?the quillbox-play-sound program}
faults=0
expect() {
  local want=$1
  shift
  env PULSE_SERVER=unix:/nonexistent "$player" "$@" >/dev/null 2>&1
  local got=$?
  [ "$got" = "$want" ] || { echo "check-sound-player: '$*' exited with $got, not $want" >&2; faults=$((faults + 1)); }
}
expect 64
expect 64 one.wav two.wav
expect 2 /nonexistent/new-mail.wav
expect 2 ""
[ "$faults" = 0 ] && echo "check-sound-player: the command line and exit codes hold"
