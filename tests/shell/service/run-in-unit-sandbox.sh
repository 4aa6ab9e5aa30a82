#!/usr/bin/env bash
# Runs a command under the file-system sandbox that a systemd unit's [Service] section
# asks for, without systemd: in a mount namespace of its own, as root. What it takes
# from the unit, with %h and %t as $HOME and $XDG_RUNTIME_DIR:
#   ExecStartPre=+...     run first, outside the sandbox, as systemd runs them
#   ProtectSystem=strict  every mount read-only but /dev, /proc, /sys and ReadWritePaths=
#   ProtectHome=read-only the home folders read-only (strict has them so already)
#   ReadWritePaths=       writable all the same ("-" before a path: only when it exists)
#   PrivateTmp=yes        an empty /tmp and /var/tmp of its own
#   NoNewPrivileges=yes   setpriv --no-new-privs
#   UMask=                the mask of the files it makes
# What it cannot set up is left out: the user namespace (PrivateUsers=), the system call
# filter, the address families, the kernel and device protections.
#   run-in-unit-sandbox.sh UNIT COMMAND [ARGUMENT...]
# The command replaces the script (its process id stays); exit 77 when no sandbox can be made.
set -euo pipefail
unit=${1:?unit file}
shift
[ "$(id -u)" = 0 ] || { echo "run-in-unit-sandbox: a mount namespace needs root"; exit 77; }
for tool in unshare setpriv mount; do
  command -v "$tool" >/dev/null || { echo "run-in-unit-sandbox: $tool is missing"; exit 77; }
done
unshare --mount true 2>/dev/null || { echo "run-in-unit-sandbox: no mount namespace can be made here"; exit 77; }

values() { sed -n "s/^$1=//p" "$unit"; }
expand() { sed -e "s|%h|$HOME|g" -e "s|%t|$XDG_RUNTIME_DIR|g"; }
last() { values "$1" | tail -n 1; }

while read -r line; do
  [ "${line:0:1}" = + ] || continue
  # shellcheck disable=SC2086 # a command line of words
  ${line:1}
done < <(values ExecStartPre | expand)

writable=()
while read -r path; do
  [ -n "$path" ] || continue
  if [ "${path:0:1}" = - ]; then
    path=${path:1}
    [ -e "$path" ] || continue
  fi
  [ -e "$path" ] || { echo "run-in-unit-sandbox: $path (ReadWritePaths=) does not exist: systemd would refuse to start" >&2; exit 1; }
  writable+=("$path")
done < <(values ReadWritePaths | expand | tr ' ' '\n')

export SANDBOX_STRICT=$([ "$(last ProtectSystem)" = strict ] && echo yes || echo no)
export SANDBOX_PRIVATE_TMP=$(last PrivateTmp)
export SANDBOX_UMASK=$(last UMask)
export SANDBOX_NO_NEW_PRIVILEGES=$(last NoNewPrivileges)
SANDBOX_WRITABLE=$(printf '%s\n' "${writable[@]}")
export SANDBOX_WRITABLE

exec unshare --mount --propagation private -- bash -c '
set -euo pipefail
mapfile -t writable <<<"$SANDBOX_WRITABLE"
for path in "${writable[@]}"; do [ -n "$path" ] && mount --bind "$path" "$path"; done
if [ "$SANDBOX_STRICT" = yes ]; then
  # Every mount point but the kernel'"'"'s own and the writable ones, the deepest last.
  awk "{ print \$5 }" /proc/self/mountinfo | sort -u | while read -r point; do
    case $point in /dev|/dev/*|/proc|/proc/*|/sys|/sys/*) continue ;; esac
    for path in "${writable[@]}"; do [ "$point" = "$path" ] && continue 2; done
    mount -o remount,bind,ro "$point" 2>/dev/null ||
      { echo "run-in-unit-sandbox: $point cannot be made read-only" >&2; exit 1; }
  done
fi
if [ "$SANDBOX_PRIVATE_TMP" = yes ]; then
  mount -t tmpfs -o mode=1777 tmpfs /tmp
  mount -t tmpfs -o mode=1777 tmpfs /var/tmp
fi
[ -z "$SANDBOX_UMASK" ] || umask "$SANDBOX_UMASK"
unset SANDBOX_STRICT SANDBOX_PRIVATE_TMP SANDBOX_UMASK SANDBOX_WRITABLE
if [ "$SANDBOX_NO_NEW_PRIVILEGES" = yes ]; then
  unset SANDBOX_NO_NEW_PRIVILEGES
  exec setpriv --no-new-privs -- "$@"
fi
unset SANDBOX_NO_NEW_PRIVILEGES
exec "$@"
' sandbox "$@"
