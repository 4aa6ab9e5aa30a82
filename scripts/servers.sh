#!/usr/bin/env bash
# Starts or stops every real test server (scripts/servers/*.sh) under one root directory.
#   eval "$(scripts/servers.sh start ROOT)"   prints the export lines the tests read
#   scripts/servers.sh stop ROOT
# Each server script takes the same two commands and prints its own export lines.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command=${1:?start or stop}
root=${2:?root directory}
shopt -s nullglob
scripts=("$here"/servers/*.sh)
if [ "$command" = stop ]; then
  # Stop in reverse order: an SMTP server may hold the POP3 server's auth socket.
  for ((i=${#scripts[@]}-1; i>=0; i--)); do "${scripts[i]}" stop "$root" || true; done
else
  for s in "${scripts[@]}"; do "$s" start "$root"; done
fi
