#!/usr/bin/env bash
# Private TLS mail servers on loopback, all state under ROOT/tls, certificates made fresh
# by openssl at each start (a test CA valid for two days and leaves signed by it).
#   scripts/servers/tls.sh start ROOT   prints the export lines the tests read
#   scripts/servers/tls.sh stop ROOT
#
# Dovecot POP3 (user "test", password "secret", two short messages), each instance on
# ports of its own:
#   good       ssl = yes on 127.0.0.1 and ::1: a plain port that offers STLS and an
#              implicit-TLS port; its auth socket serves Postfix's SASL
#   required   ssl = required on 127.0.0.2 (a client from 127.0.0.1 is not "local" there,
#              so USER and PASS are refused until STLS)
#   plain      ssl = no: STLS is refused
#   expired, wrongname, selfsigned, otherca: implicit TLS with a bad certificate
#   chained    implicit TLS, a leaf of an intermediate CA sent with the intermediate
#   unchained  the same leaf sent alone: no client can tie it to the test CA
# Postfix SMTP on 127.0.0.1 and ::1, SASL (PLAIN, LOGIN) through Dovecot, relaying for
# authenticated clients; mail for @mail.test lands in one catch-all maildir:
#   starttls   STARTTLS offered, AUTH only inside it
#   required   STARTTLS required before MAIL or AUTH
#   plain      no TLS (STARTTLS refused), AUTH over plain text
#   smtps      implicit TLS (wrapper mode), like 465
#   expired, wrongname, selfsigned: implicit TLS with a bad certificate
#   loginonly  like starttls, AUTH offers LOGIN alone
# A bare openssl s_server on 127.0.0.1 speaks TLS 1.1 at most (the good certificate):
#   oldtls     a server too old for the clients, which want TLS 1.2 or newer
# The leaves name DNS:localhost, IP:127.0.0.1, IP:127.0.0.2 and IP:::1, except wrongname
# (DNS:wrong.example). ROOT must be mode 0755: the mail processes run as nobody.
set -euo pipefail
command=${1:?start or stop}
root=$(cd "${2:?root directory}" && pwd)
base=$root/tls
certs=$base/certs
postfix_etc=$base/postfix/etc
spool=$base/postfix/spool
dovecots=(good required plain expired wrongname selfsigned otherca chained unchained)

alive() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || echo gone)
  [ "$state" != gone ] && [ "$state" != Z ]
}

stop_postfix() {
  local pidfile=$spool/pid/master.pid pid
  [ -f "$pidfile" ] || return 0
  pid=$(tr -d ' ' < "$pidfile")
  alive "$pid" || return 0
  postfix -c "$postfix_etc" stop >/dev/null 2>&1 || true
  for _ in $(seq 100); do
    alive "$pid" || break
    sleep 0.05
  done
}

stop_dovecots() {
  # All masters at once, then wait for each: their shut-downs overlap.
  local name pids=()
  for name in "${dovecots[@]}"; do
    local pidfile=$base/dovecot-$name/run/master.pid
    [ -f "$pidfile" ] || continue
    local pid
    pid=$(cat "$pidfile")
    kill -TERM "$pid" 2>/dev/null || true
    pids+=("$pid:$pidfile")
  done
  local entry
  for entry in "${pids[@]}"; do
    local pid=${entry%%:*} pidfile=${entry#*:}
    for _ in $(seq 100); do
      [ -f "$pidfile" ] || break
      sleep 0.05
    done
    for _ in $(seq 100); do
      alive "$pid" || break
      sleep 0.05
    done
  done
}

stop_old_tls() {
  local pidfile=$base/oldtls.pid pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    alive "$pid" || break
    sleep 0.05
  done
  rm -f "$pidfile"
}

stop() {
  stop_old_tls
  # Postfix first: its smtpd hold Dovecot's auth socket.
  stop_postfix
  stop_dovecots
}

# n free 127.0.0.1 ports that are also free on ::1, one per line.
free_ports() {
  /usr/bin/python3 - "$1" <<'EOF'
import socket, sys
held, ports = [], []
while len(ports) < int(sys.argv[1]):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    held.append(s)
    try:
        t = socket.socket(socket.AF_INET6)
        t.bind(("::1", port))
        held.append(t)
        s2 = socket.socket()
        s2.bind(("127.0.0.2", port))
        held.append(s2)
    except OSError:
        continue
    ports.append(port)
print("\n".join(map(str, ports)))
EOF
}

make_certs() {
  mkdir -p "$certs"
  cd "$certs"
  local ec="-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes"
  local san="DNS:localhost,IP:127.0.0.1,IP:127.0.0.2,IP:::1"
  leaf_ext() {
    printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
      "extendedKeyUsage=serverAuth" "subjectKeyIdentifier=hash" "authorityKeyIdentifier=keyid" \
      "subjectAltName=$1" > "$2"
  }
  leaf_ext "$san" leaf.ext
  leaf_ext "DNS:wrong.example" wrong.ext
  printf '%s\n' "basicConstraints=critical,CA:TRUE,pathlen:0" "keyUsage=critical,keyCertSign,cRLSign" \
    "subjectKeyIdentifier=hash" "authorityKeyIdentifier=keyid" > intermediate.ext
  # shellcheck disable=SC2086
  {
    openssl req -x509 $ec -keyout ca.key -out ca.crt -days 2 -subj "/CN=Quillbox Test CA" \
      -addext "keyUsage=critical,keyCertSign,cRLSign"
    openssl req -x509 $ec -keyout other-ca.key -out other-ca.crt -days 2 -subj "/CN=Quillbox Other CA" \
      -addext "keyUsage=critical,keyCertSign,cRLSign"
    openssl req -new $ec -keyout intermediate.key -out intermediate.csr -subj "/CN=Quillbox Test Intermediate CA"
    for name in good expired wrongname otherca chained; do
      openssl req -new $ec -keyout $name.key -out $name.csr -subj /CN=localhost
    done
    openssl x509 -req -in good.csr -CA ca.crt -CAkey ca.key -set_serial 1 -days 2 -extfile leaf.ext -out good.crt
    openssl x509 -req -in wrongname.csr -CA ca.crt -CAkey ca.key -set_serial 2 -days 2 -extfile wrong.ext \
      -out wrongname.crt
    openssl x509 -req -in otherca.csr -CA other-ca.crt -CAkey other-ca.key -set_serial 4 -days 2 \
      -extfile leaf.ext -out otherca.crt
    openssl x509 -req -in intermediate.csr -CA ca.crt -CAkey ca.key -set_serial 5 -days 2 -extfile intermediate.ext \
      -out intermediate.crt
    openssl x509 -req -in chained.csr -CA intermediate.crt -CAkey intermediate.key -set_serial 6 -days 2 \
      -extfile leaf.ext -out unchained.crt
    cp chained.key unchained.key
    cat unchained.crt intermediate.crt > chained.crt
    # Only "openssl ca" takes a start date in the past.
    printf '%s\n' "[ca]" "default_ca=c" "[c]" "database=index.txt" "serial=serial" "new_certs_dir=." \
      "default_md=sha256" "policy=p" "[p]" "commonName=supplied" > ca.cnf
    : > index.txt
    echo 03 > serial
    openssl ca -batch -notext -config ca.cnf -cert ca.crt -keyfile ca.key -in expired.csr -out expired.crt \
      -startdate 20200101000000Z -enddate 20200102000000Z -extfile leaf.ext
    openssl req -x509 $ec -keyout selfsigned.key -out selfsigned.crt -days 2 -subj /CN=localhost \
      -addext "subjectAltName=$san"
  } >/dev/null 2>>"$base/log/certs.log"
  chmod 644 ./*.crt ./*.key
  cd - >/dev/null
}

fingerprint() {
  openssl x509 -in "$certs/$1.crt" -noout -fingerprint -sha256 | sed 's/^.*=//'
}

message() {
  sed 's/$/\r/' > "$1"
}

# dovecot_conf NAME SSL LISTEN PLAIN_PORT TLS_PORT CERT [extra lines]
start_dovecot() {
  local name=$1 ssl=$2 listen=$3 plain_port=$4 tls_port=$5 cert=$6
  local dir=$base/dovecot-$name
  mkdir -p "$dir/run" "$dir/state" "$dir/log"
  local maildir=$dir/mail/test/Maildir
  mkdir -p "$maildir/cur" "$maildir/new" "$maildir/tmp"
  message "$maildir/cur/1000000001.M1P1.quillbox:2," <<'EOF'
From: Sender <sender@mail.test>
To: test@mail.test
Subject: over TLS

The first message.
EOF
  message "$maildir/cur/1000000002.M2P1.quillbox:2," <<'EOF'
From: Sender <sender@mail.test>
To: test@mail.test
Subject: dots

.leading dot
The second message.
EOF
  chown -R 65534:65534 "$dir/mail"
  echo 'test:{PLAIN}secret' > "$dir/users"
  chmod 644 "$dir/users"
  local tls_listener="port = 0"
  [ "$tls_port" != 0 ] && tls_listener="port = $tls_port
    ssl = yes"
  cat > "$dir/dovecot.conf" <<EOF
protocols = pop3
listen = $listen
base_dir = $dir/run
state_dir = $dir/state
instance_name = quillbox-tls-$name-$plain_port
log_path = $dir/log/dovecot.log
ssl = $ssl
ssl_cert = <$certs/$cert.crt
ssl_key = <$certs/$cert.key
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_failure_delay = 0
first_valid_uid = 1
last_valid_uid = 0
first_valid_gid = 1
mail_location = maildir:$dir/mail/%u/Maildir
namespace inbox {
  inbox = yes
}
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $dir/users
}
userdb {
  driver = static
  args = uid=65534 gid=65534 home=$dir/mail/%u
}
service pop3-login {
  inet_listener pop3 {
    port = $plain_port
  }
  inet_listener pop3s {
    $tls_listener
  }
}
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
service auth {
  unix_listener auth-postfix {
    mode = 0660
    user = postfix
    group = postfix
  }
}
pop3_uidl_format = %08Xu%08Xv
pop3_no_flag_updates = yes
EOF
  dovecot -c "$dir/dovecot.conf" </dev/null >/dev/null 2>>"$dir/log/start.log" || {
    cat "$dir/log/start.log" "$dir/log/dovecot.log" >&2 2>/dev/null || true
    exit 1
  }
}

start_postfix() {
  local ports=("$@")  # starttls required plain smtps expired loginonly wrongname selfsigned
  mkdir -p "$postfix_etc" "$spool" "$base/postfix/data" "$base/postfix/mail"
  chmod 755 "$base/postfix"
  chown postfix:postfix "$base/postfix/data"
  chown 65534:65534 "$base/postfix/mail"
  local d
  for d in active bounce corrupt defer deferred flush hold incoming private saved trace; do
    mkdir -m 700 "$spool/$d"
    chown postfix "$spool/$d"
  done
  mkdir -m 730 "$spool/maildrop"
  mkdir -m 710 "$spool/public"
  chown postfix:postdrop "$spool/maildrop" "$spool/public"
  mkdir -m 755 "$spool/pid"
  touch "$spool/quick-start"
  cat > "$postfix_etc/main.cf" <<EOF
compatibility_level = 3.6
queue_directory = $spool
data_directory = $base/postfix/data
maillog_file = $base/log/postfix.log
maillog_file_prefixes = $base/log
mail_owner = postfix
setgid_group = postdrop
myhostname = mail.localdomain
mydomain = localdomain
myorigin = \$myhostname
mydestination =
inet_interfaces = loopback-only
inet_protocols = ipv4, ipv6
mynetworks = 127.0.0.0/8
smtpd_banner = \$myhostname ESMTP test-postfix
alias_maps =
alias_database =
local_recipient_maps =
biff = no
virtual_mailbox_domains = mail.test
virtual_mailbox_base = $base/postfix/mail
virtual_mailbox_maps = texthash:$postfix_etc/vmailbox
virtual_uid_maps = static:65534
virtual_gid_maps = static:65534
default_transport = error:no outbound mail from tests
relay_transport = error:no outbound mail from tests
message_size_limit = 0
virtual_mailbox_limit = 0
mailbox_size_limit = 0
in_flow_delay = 0
smtpd_error_sleep_time = 0
local_header_rewrite_clients =
smtpd_tls_chain_files = $certs/good.key, $certs/good.crt
smtpd_tls_security_level = may
smtpd_tls_auth_only = yes
smtpd_sasl_auth_enable = yes
smtpd_sasl_type = dovecot
smtpd_sasl_path = $base/dovecot-good/run/auth-postfix
smtpd_relay_restrictions = permit_sasl_authenticated, reject_unauth_destination
EOF
  echo '@mail.test    catchall/Maildir/' > "$postfix_etc/vmailbox"
  cat > "$postfix_etc/master.cf" <<EOF
${ports[0]} inet n - n - - smtpd
${ports[1]} inet n - n - - smtpd -o smtpd_tls_security_level=encrypt
${ports[2]} inet n - n - - smtpd -o smtpd_tls_security_level=none -o smtpd_tls_auth_only=no
${ports[3]} inet n - n - - smtpd -o smtpd_tls_wrappermode=yes
${ports[4]} inet n - n - - smtpd -o smtpd_tls_wrappermode=yes
  -o smtpd_tls_chain_files=$certs/expired.key,$certs/expired.crt
${ports[5]} inet n - n - - smtpd -o smtpd_sasl_mechanism_filter=login
${ports[6]} inet n - n - - smtpd -o smtpd_tls_wrappermode=yes
  -o smtpd_tls_chain_files=$certs/wrongname.key,$certs/wrongname.crt
${ports[7]} inet n - n - - smtpd -o smtpd_tls_wrappermode=yes
  -o smtpd_tls_chain_files=$certs/selfsigned.key,$certs/selfsigned.crt
pickup    unix  n       -       n       60      1       pickup
cleanup   unix  n       -       n       -       0       cleanup
qmgr      unix  n       -       n       300     1       qmgr
tlsmgr    unix  -       -       n       1000?   1       tlsmgr
rewrite   unix  -       -       n       -       -       trivial-rewrite
bounce    unix  -       -       n       -       0       bounce
defer     unix  -       -       n       -       0       bounce
trace     unix  -       -       n       -       0       bounce
verify    unix  -       -       n       -       1       verify
flush     unix  n       -       n       1000?   0       flush
proxymap  unix  -       -       n       -       -       proxymap
showq     unix  n       -       n       -       -       showq
error     unix  -       -       n       -       -       error
retry     unix  -       -       n       -       -       error
discard   unix  -       -       n       -       -       discard
local     unix  -       n       n       -       -       local
virtual   unix  -       n       n       -       -       virtual
anvil     unix  -       -       n       -       1       anvil
scache    unix  -       -       n       -       1       scache
postlog   unix-dgram n  -       n       -       1       postlogd
EOF
  touch -d '-10 sec' "$postfix_etc"/*
  postfix -c "$postfix_etc" start </dev/null >/dev/null 2>>"$base/log/postfix-start.log" || {
    cat "$base/log/postfix-start.log" "$base/log/postfix.log" >&2 2>/dev/null || true
    exit 1
  }
}

start_old_tls() {
  # The lowest security level, or OpenSSL 3 refuses TLS 1.1 itself.
  openssl s_server -accept "127.0.0.1:$1" -cert "$certs/good.crt" -key "$certs/good.key" -tls1_1 \
    -cipher 'DEFAULT@SECLEVEL=0' -quiet </dev/null >/dev/null 2>>"$base/log/oldtls.log" &
  echo $! > "$base/oldtls.pid"
}

wait_for() {
  /usr/bin/python3 - "$@" <<'EOF'
import socket, sys, time
end = time.time() + 10
for target in sys.argv[1:]:
    host, port = target.rsplit(":", 1)
    while True:
        try:
            socket.create_connection((host, int(port)), 0.2).close()
            break
        except OSError:
            if time.time() > end:
                sys.exit("tls.sh: nothing listens on " + target)
            time.sleep(0.02)
EOF
}

case $command in
stop)
  stop
  ;;
start)
  if (( (8#$(stat -c %a "$root") & 1) == 0 )); then
    echo "tls.sh: $root must be searchable by others (chmod 755)" >&2
    exit 1
  fi
  stop
  rm -rf "$base"
  mkdir -p "$base/log"
  chmod 755 "$base"
  make_certs
  mapfile -t p < <(free_ports 19)
  start_dovecot good yes "127.0.0.1, ::1" "${p[0]}" "${p[1]}" good
  start_dovecot required required 127.0.0.2 "${p[2]}" 0 good
  start_dovecot plain no 127.0.0.1 "${p[3]}" 0 good
  start_dovecot expired yes 127.0.0.1 0 "${p[4]}" expired
  start_dovecot wrongname yes 127.0.0.1 0 "${p[5]}" wrongname
  start_dovecot selfsigned yes 127.0.0.1 0 "${p[6]}" selfsigned
  start_dovecot otherca yes 127.0.0.1 0 "${p[7]}" otherca
  start_dovecot chained yes 127.0.0.1 0 "${p[17]}" chained
  start_dovecot unchained yes 127.0.0.1 0 "${p[18]}" unchained
  wait_for "127.0.0.1:${p[0]}"  # its auth socket is there before Postfix needs it
  start_postfix "${p[8]}" "${p[9]}" "${p[10]}" "${p[11]}" "${p[12]}" "${p[13]}" "${p[14]}" "${p[15]}"
  start_old_tls "${p[16]}"
  wait_for "127.0.0.1:${p[1]}" "::1:${p[0]}" "127.0.0.2:${p[2]}" "127.0.0.1:${p[3]}" "127.0.0.1:${p[4]}" \
    "127.0.0.1:${p[5]}" "127.0.0.1:${p[6]}" "127.0.0.1:${p[7]}" "127.0.0.1:${p[8]}" "127.0.0.1:${p[9]}" \
    "127.0.0.1:${p[10]}" "127.0.0.1:${p[11]}" "127.0.0.1:${p[12]}" "127.0.0.1:${p[13]}" "127.0.0.1:${p[14]}" "127.0.0.1:${p[15]}" "127.0.0.1:${p[16]}" "127.0.0.1:${p[17]}" "127.0.0.1:${p[18]}" \
    "::1:${p[8]}" >&2
  cat <<EOF
export QUILLBOX_TEST_TLS_CA=$certs/ca.crt
export QUILLBOX_TEST_TLS_FINGERPRINT_GOOD=$(fingerprint good)
export QUILLBOX_TEST_TLS_FINGERPRINT_SELFSIGNED=$(fingerprint selfsigned)
export QUILLBOX_TEST_TLS_USER=test
export QUILLBOX_TEST_TLS_PASS=secret
export QUILLBOX_TEST_TLS_POP3_MAILDIR=$base/dovecot-good/mail/test/Maildir
export QUILLBOX_TEST_TLS_POP3_STLS_PORT=${p[0]}
export QUILLBOX_TEST_TLS_POP3S_PORT=${p[1]}
export QUILLBOX_TEST_TLS_POP3_REQUIRED_HOST=127.0.0.2
export QUILLBOX_TEST_TLS_POP3_REQUIRED_PORT=${p[2]}
export QUILLBOX_TEST_TLS_POP3_PLAIN_PORT=${p[3]}
export QUILLBOX_TEST_TLS_POP3S_EXPIRED_PORT=${p[4]}
export QUILLBOX_TEST_TLS_POP3S_WRONGNAME_PORT=${p[5]}
export QUILLBOX_TEST_TLS_POP3S_SELFSIGNED_PORT=${p[6]}
export QUILLBOX_TEST_TLS_POP3S_OTHERCA_PORT=${p[7]}
export QUILLBOX_TEST_TLS_POP3S_CHAINED_PORT=${p[17]}
export QUILLBOX_TEST_TLS_POP3S_UNCHAINED_PORT=${p[18]}
export QUILLBOX_TEST_TLS_SMTP_STARTTLS_PORT=${p[8]}
export QUILLBOX_TEST_TLS_SMTP_REQUIRED_PORT=${p[9]}
export QUILLBOX_TEST_TLS_SMTP_PLAIN_PORT=${p[10]}
export QUILLBOX_TEST_TLS_SMTPS_PORT=${p[11]}
export QUILLBOX_TEST_TLS_SMTPS_EXPIRED_PORT=${p[12]}
export QUILLBOX_TEST_TLS_SMTP_LOGINONLY_PORT=${p[13]}
export QUILLBOX_TEST_TLS_SMTPS_WRONGNAME_PORT=${p[14]}
export QUILLBOX_TEST_TLS_SMTPS_SELFSIGNED_PORT=${p[15]}
export QUILLBOX_TEST_TLS_OLD_PORT=${p[16]}
export QUILLBOX_TEST_TLS_SMTP_MAILDIR=$base/postfix/mail/catchall/Maildir
EOF
  ;;
*)
  echo "usage: $0 start|stop ROOT" >&2
  exit 2
  ;;
esac
