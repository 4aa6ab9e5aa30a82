# A private desktop session for the Linux program, sourced by the scripts that run it:
# an X display (Xvfb, no window manager), a session bus with the stand-in tray host
# (sni-host.py), a PulseAudio server with a null sink "test", and an unlocked keyring of
# the Secret Service (as a desktop login leaves it; without one the bus would start a
# keyring that asks for a new password on the screen). After
#     start_desktop_session ROOT [pulse]
# DISPLAY, DBUS_SESSION_BUS_ADDRESS and (with pulse) PULSE_SERVER lead there, and the
# array session_pids holds what was started, for the caller to end (in reverse order).
# Its state lives under ROOT.

session_pids=()

session_wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# Asked of the bus itself, so that asking starts nothing.
session_has_name() {
  dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

start_desktop_session() {
  local root=$1 with_pulse=${2:-}
  local here_session
  here_session=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

  # A display numbered by the server itself, so that sessions started at once never meet.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root/display" >"$root/xvfb.out" 2>&1 &
  session_pids+=($!)
  session_wait_for 10 test -s "$root/display" || { echo "desktop-session: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(cat "$root/display")"

  dbus-daemon --config-file="$here_session/session-bus.conf" --fork --nopidfile --address="unix:path=$root/bus" \
    --print-pid=1 >"$root/dbus.pid"
  session_pids+=("$(cat "$root/dbus.pid")")
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$root/bus"
  "$here_session/sni-host.py" serve >"$root/sni.out" 2>&1 &
  session_pids+=($!)
  session_wait_for 5 dbus-send --session --dest=org.kde.StatusNotifierWatcher --print-reply \
    /StatusNotifierWatcher org.freedesktop.DBus.Introspectable.Introspect ||
    { echo "desktop-session: the tray stand-in did not start" >&2; return 1; }

  mkdir -p "$root/keyring"
  printf '%s' quillbox-session | XDG_DATA_HOME="$root/keyring" XDG_RUNTIME_DIR="$root/keyring" \
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$root/keyring.out" 2>&1 &
  session_pids+=($!)
  session_wait_for 5 session_has_name org.freedesktop.secrets ||
    { echo "desktop-session: the keyring did not start" >&2; return 1; }

  if [ -n "$with_pulse" ]; then
    mkdir -p "$root/pulse"
    # Without rewinds: the sink renders ahead, and a new stream's start that rewinds
    # into what was rendered never reaches the monitor, so a recording missed it at times.
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$root/pulse/native" \
      --load="module-null-sink sink_name=test norewinds=1" --load=module-always-sink >"$root/pulse.out" 2>&1 &
    session_pids+=($!)
    export PULSE_SERVER=unix:$root/pulse/native
    session_wait_for 10 pactl info || { echo "desktop-session: PulseAudio did not start" >&2; return 1; }
  fi
}
