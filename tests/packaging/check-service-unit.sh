#!/usr/bin/env bash
# The systemd user unit of the service without a desktop (the build tree's, which starts
# the build's program): `systemd-analyze --user verify` passes it with nothing to say
# (its manual page found as man finds it), and it holds the hardening a program that only
# needs the network and its own folders takes. Its exposure as systemd rates it offline
# is printed beside. No running systemd is needed.
#   tests/packaging/check-service-unit.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
unit=$build/quillbox.service
command -v systemd-analyze >/dev/null || { echo "check-service-unit: skipped, systemd-analyze is missing (package systemd)"; exit 77; }
command -v man >/dev/null || { echo "check-service-unit: skipped, man is missing (package man-db)"; exit 77; }
[ -f "$unit" ] || { echo "check-service-unit: no $unit" >&2; exit 1; }
root=$(mktemp -d /tmp/quillbox-unit.XXXXXX)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/man/man1" "$root/runtime"
chmod 700 "$root/runtime"
cp "$build/packaging/quillbox.1" "$root/man/man1/"
faults=0

status=0
out=$(MANPATH="$root/man" XDG_RUNTIME_DIR="$root/runtime" systemd-analyze --user verify "$unit" 2>&1) || status=$?
if [ "$status" != 0 ] || [ -n "$out" ]; then
  echo "check-service-unit: systemd-analyze --user verify (exit $status):" >&2
  echo "$out" >&2
  faults=$((faults + 1))
else
  echo "  ok: systemd-analyze --user verify passes it with nothing to say"
fi

# What the service needs and nothing beyond: a line of the unit each.
for line in "ExecStart=$build/quillbox --service" "ExecReload=/bin/kill -HUP \$MAINPID" "NoNewPrivileges=yes" \
            "ProtectSystem=strict" "ProtectHome=read-only" "ReadWritePaths=%h/.local/state/quillbox %t" "PrivateTmp=yes" \
            "PrivateDevices=yes" "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX AF_NETLINK" \
            "SystemCallFilter=@system-service" "RestartPreventExitStatus=2 3 4" "WantedBy=default.target"; do
  if grep -qxF -- "$line" "$unit"; then
    echo "  ok: $line"
  else
    echo "check-service-unit: the unit lacks the line $line" >&2
    faults=$((faults + 1))
  fi
done

exposure=$(XDG_RUNTIME_DIR="$root/runtime" systemd-analyze --user security --offline=true "$unit" 2>/dev/null |
           sed -n 's/.*Overall exposure level for [^:]*: //p') || true
echo "  exposure as systemd-analyze security rates it offline: ${exposure:-not rated}"
[ "$faults" = 0 ] || exit 1
echo "check-service-unit: passed"
