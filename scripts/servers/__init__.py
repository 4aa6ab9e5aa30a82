"""The real mail servers the tests use, started by hand on loopback with all their state
under one root folder: Dovecot (dovecot.py), Postfix (postfix.py), the test CA and its
certificates (certs.py) and servers that are a ready-made program (scripted.py), put
together into the sets the tests name (sets.py), on ports from one registry (ports.py).

    python3 -m servers start ROOT [SET...]   starts the sets (all by default) and prints the
                                             export lines of their variables
    python3 -m servers stop ROOT [SET...]
    python3 -m servers fixture-setup RUN SET     for ctest: starts SET under a root of its own and
    python3 -m servers fixture-cleanup RUN SET   writes its variables to RUN/servers.env

scripts/servers.sh runs it with this folder's parent on the path."""
