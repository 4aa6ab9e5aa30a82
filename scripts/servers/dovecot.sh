#!/bin/sh
# The pop3 set of test servers alone (servers/sets.py says what it holds), as the benchmarks
# start it: scripts/servers.sh start|stop ROOT pop3.
exec "$(dirname "$0")/../servers.sh" "${1:?start or stop}" "${2:?root directory}" pop3
