#!/bin/sh
# Starts or stops the real test servers (the Python modules in scripts/servers/) under one
# root directory, mode 0755 (the mail processes run as nobody).
#   eval "$(scripts/servers.sh start ROOT [SET...])"   prints the export lines the tests read
#   scripts/servers.sh stop ROOT [SET...]
# The sets are pop3 (Dovecot), smtp (Postfix), tls (Dovecot and Postfix with a test CA
# and bad certificates, and a TLS 1.1 server), imap (Dovecot IMAP with LMTP delivery) and
# oauth (Dovecot and Postfix that take OAuth2 access tokens), all five by default; scripts/servers/sets.py describes them. A start exits 77 when a set cannot run on this machine (not root, a
# server not installed), saying why.
here=$(cd "$(dirname "$0")" && pwd)
PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}" exec /usr/bin/python3 -m servers "$@"
