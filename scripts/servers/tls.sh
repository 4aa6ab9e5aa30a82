#!/bin/sh
# The tls set of test servers alone (servers/sets.py says what it holds), as the benchmarks
# start it: scripts/servers.sh start|stop ROOT tls.
exec "$(dirname "$0")/../servers.sh" "${1:?start or stop}" "${2:?root directory}" tls
