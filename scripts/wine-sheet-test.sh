#!/usr/bin/env bash
# The settings sheet and the journal viewer of the Windows program, as a user meets them:
# quillbox.exe under Wine's virtual desktop in a private X display, with a profile that
# points at a private Dovecot holding mail. The journal is viewed after the first check
# has written to it, and the sheet is changed on every page and saved (SSL/TLS chosen on
# both connections, the SMTP login typed); the registry and the journal files are then
# checked. Driven through the tray (quillbox_gui_driver.exe)
# and the windows themselves (quillbox_sheet_driver.exe).
#   scripts/wine-sheet-test.sh [BUILD_DIR [SHOT_DIR]]
# BUILD_DIR is the windows preset's build (build/windows); screenshots of the viewer, the
# three pages, the first page with its encryption list open and a refused value go to
# SHOT_DIR (BUILD_DIR/gui-shots). Exits 77 when a tool it needs is missing, so ctest
# reports the test as skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=wine-gui/session.sh
. "$here/scripts/wine-gui/session.sh"
wine_gui_session quillbox-sheet "Xvfb xdotool import dovecot wine iconv" "quillbox.exe quillbox_gui_driver.exe quillbox_sheet_driver.exe" "$@"
sheet() {
  local out status=0
  out=$(run "$build/quillbox_sheet_driver.exe" "$@" </dev/null 2>/dev/null | tr -d '\r') || status=$?
  echo "  $*: $out" >&2
  if [ "$status" != 0 ]; then failures=$((failures + 1)); fi
  return "$status"
}
ask() {  # what the sheet driver prints, for a comparison
  run "$build/quillbox_sheet_driver.exe" "$@" </dev/null 2>/dev/null | tr -d '\r' || true
}
same() {  # same ACTUAL EXPECTED
  [ "$1" = "$2" ] || { printf '    got:      %s\n    expected: %s\n' "$1" "$2"; return 1; }
}
shot() { sleep 0.5; import -window root "$shots/$1.png"; echo "  screenshot $shots/$1.png"; }
choose() {  # choose N: the Nth enabled item from the bottom of the tray menu
  xdotool mousemove 1270 790 click 3
  xdotool mousemove 100 100
  drive menu 4000 "$1" || true
  drive choose-from-bottom "$2" || true
}

key='HKCU\Software\Ferrowind\quillbox\Setting'
seed() { run reg add "$key" /v "$1" /t "$2" /d "$3" /f </dev/null >/dev/null 2>&1; }
stored() {  # the stored value of NAME as reg prints it
  run reg query "$key" /v "$1" </dev/null 2>/dev/null | tr -d '\r' | awk -v name="$1" '
    { line = $0; sub(/^ +/, "", line) }
    index(line, name " ") == 1 { sub("^" name " +REG_[A-Z]+ *", "", line); print line }'
}

seed server REG_SZ "$QUILLBOX_TEST_POP3_HOST"
seed portPOP REG_DWORD "$QUILLBOX_TEST_POP3_PORT"
seed user REG_SZ "$QUILLBOX_TEST_POP3_USER"
seed pass REG_SZ "$QUILLBOX_TEST_POP3_PASS"  # plain text: read as the password, stored protected after Save
seed timeout REG_DWORD 1000
seed writelog REG_DWORD 1
seed log-file REG_SZ 'c:\quillbox.log'
journal="$WINEPREFIX/drive_c/quillbox.log"
journal2="$WINEPREFIX/drive_c/quillbox2.log"
viewer="Журнал"
settings="Настройки"

echo "wine-sheet-test: the journal after the first check"
run "$build/quillbox.exe" </dev/null >"$root/quillbox.out" 2>&1 &
quillbox_pid=$!
drive wait-tip "Получена новая почта (4)" 15000 || true
drive wait-hidden 5000 || true
choose NNNSNSN 3   # "Смотреть журнал"
sheet wait-window "$viewer" 5000 || true
shot journal-viewer
rows=$(ask list-rows "$viewer" 1013)
disk=$(iconv -f CP1251 -t UTF-8 <"$journal" | tr -d '\r' | sed 's/^/|/')
expect "the list shows the journal's lines from disk" same "$rows" "$disk"
expect "the first check wrote its report" grep -q "Получена новая почта (4)" <<<"$rows"
expect "the report block ends in an empty row" same "$(tail -n 1 <<<"$rows")" "|"
look=$(ask list-look "$viewer" 1013)
echo "  list-look: $look"
expect "full-row selection, light green, one 800-pixel column" \
  grep -q "listex 00000020 bk BEE1A0 textbk BEE1A0 width0 800" <<<"$look"
style=$(sed -n 's/^style \([0-9A-F]*\).*/\1/p' <<<"$look")
expect "report view, single selection, no column header" same "$(((0x$style) & 0x4007))" "$((0x4005))"
sheet close "$viewer" || true
sheet wait-closed "$viewer" 3000 || true

echo "wine-sheet-test: the settings sheet"
choose NNNSNSN 5   # "Настройки"
sheet wait-window "$settings" 5000 || true
expect "the tabs show the pages' captions" same "$(ask tabs)" "$(printf 'Проверка\nПересылка\nДополнительно')"
expect "Сохранить and Отмена, no Apply, no Help" same "$(ask buttons)" \
  "$(printf '1 shown Сохранить\n2 shown Отмена\n12321 none\n9 none')"
expect "the first page shows first" same "$(ask current)" "0"
expect "the interval shows in seconds" same "$(ask get 1014)" "1"
expect "the password edit is masked" same "$(($(printf '%d' 0x"$(ask style 1002)") & 0x20))" "32"
shot sheet-check
sheet set 1014 0 || true
sheet press ok || true
message=$(ask message quillbox 3000)
expect "an interval of 0 is refused with the standard message" same "$message" "Введите целое число от 1 до 4294967."
shot sheet-refused
sheet dismiss quillbox || true
sleep 0.5
expect "the sheet stays open on its first page" same "$(ask current)" "0"
sheet set 1014 30 || true

# "Шифрование:": the standard port follows the chosen encryption, and only that port.
expect "the encryption choice offers its three items" same "$(ask items 1017)" "$(printf 'Нет\nSTARTTLS\nSSL/TLS')"
expect "no encryption as stored by default" same "$(ask get 1017)" "Нет"
sheet set 1016 110 || true
sheet choose 1017 2 || true
expect "SSL/TLS moves port 110 to 995" same "$(ask get 1016)" "995"
sheet choose 1017 1 || true
expect "STARTTLS moves port 995 back to 110" same "$(ask get 1016)" "110"
sheet down 1017 || true
expect "the Down key chooses SSL/TLS, and the port follows" same "$(ask get 1017) $(ask get 1016)" "SSL/TLS 995"
sheet set 1018 'AB:CD' || true
sheet drop 1017 open || true
shot sheet-check-tls
sheet drop 1017 closed || true
expect "SSL/TLS chosen" same "$(ask get 1017)" "SSL/TLS"

sheet page 1 || true
sheet set 1003 127.0.0.1 || true
sheet set 1004 -1 || true
expect "the forwarding address starts disabled" same "$(ask state 1007)" "disabled"
sheet click 1006 || true
expect "its check box enables the forwarding address" same "$(ask state 1007)" "enabled"
sheet set 1007 boss@example.test || true
sheet click 1009 || true
sheet set 1008 pager@example.test || true
sheet set 1015 5551234 || true
expect "forwarding enables the encryption and the login" same "$(ask state 1016) $(ask state 1018)" "enabled enabled"
sheet set 1004 587 || true
sheet choose 1016 2 || true
expect "SSL/TLS moves port 587 to 465" same "$(ask get 1004)" "465"
sheet choose 1016 0 || true
expect "no encryption moves port 465 to 25" same "$(ask get 1004)" "25"
sheet choose 1016 2 || true
expect "SSL/TLS moves port 25 to 465" same "$(ask get 1004)" "465"
sheet set 1004 -1 || true
sheet choose 1016 2 || true
expect "a port of the user's own stays" same "$(ask get 1004)" "-1"
sheet set 1017 'ivan@example.test' || true
sheet set 1018 'smtp-secret' || true
expect "the SMTP password edit is masked" same "$(($(printf '%d' 0x"$(ask style 1018)") & 0x20))" "32"
shot sheet-forwarding

sheet page 2 || true
sheet set 1003 'c:\ding.wav' || true
sheet set 1001 'c:\mail.exe' || true
sheet set 1010 'c:\new.exe' || true
sheet set 1005 'c:\quillbox2.log' || true
# "Exe - файл ..." for the click program: the chosen file lands in its edit alone.
sheet click 1004 || true
shot file-dialog
sheet choose-file 'c:\windows\notepad.exe' 5000 || true
sleep 0.3
expect "the chosen program replaces the typed one" same "$(ask get 1001 | tr 'A-Z' 'a-z')" 'c:\windows\notepad.exe'
expect "the typed sound file is kept" same "$(ask get 1003)" 'c:\ding.wav'
expect "the typed journal path is kept" same "$(ask get 1005)" 'c:\quillbox2.log'
shot sheet-more
sheet press ok || true
sheet wait-closed "$settings" 3000 || true

expect "timeout stored in milliseconds" same "$(stored timeout)" "0x7530"
expect "SMTP port -1 stored as 65535" same "$(stored portSmtp)" "0xffff"
expect "SMTP server stored" same "$(stored serverSmtp)" "127.0.0.1"
expect "forwarding on" same "$(stored forward)" "0x1"
expect "forwarding address stored" same "$(stored 'forward address')" "boss@example.test"
expect "pager on" same "$(stored pager)" "0x1"
expect "pager address stored" same "$(stored 'pager address')" "pager@example.test"
expect "pager number stored" same "$(stored pagerid)" "5551234"
expect "sound stored" same "$(stored sound)" 'c:\ding.wav'
expect "click program stored" same "$(stored command | tr 'A-Z' 'a-z')" 'c:\windows\notepad.exe'
expect "new-mail program stored" same "$(stored shedprog)" 'c:\new.exe'
expect "journal path stored" same "$(stored log-file)" 'c:\quillbox2.log'
expect "the server kept" same "$(stored server)" "$QUILLBOX_TEST_POP3_HOST"
pass=$(stored pass)
expect "the password stored protected" grep -q '^qbxdp1:' <<<"$pass"
expect "the password not in the clear" test "$pass" != "$QUILLBOX_TEST_POP3_PASS"
expect "POP3 over SSL/TLS stored" same "$(stored securityPOP)" "0x2"
expect "the POP3 port followed it" same "$(stored portPOP)" "0x3e3"
expect "the POP3 fingerprint stored" same "$(stored fingerprintPOP)" "AB:CD"
expect "SMTP over SSL/TLS stored" same "$(stored securitySmtp)" "0x2"
expect "the SMTP user stored" same "$(stored userSmtp)" "ivan@example.test"
pass_smtp=$(stored passSmtp)
expect "the SMTP password stored protected" grep -q '^qbxdp1:' <<<"$pass_smtp"
expect "the SMTP password not in the clear" bash -c "! grep -q smtp-secret <<<'$pass_smtp'"
expect "the old journal is deleted" test ! -e "$journal"
expect "the new journal is open" test -e "$journal2"

echo "wine-sheet-test: the sheet shows what was saved"
choose NNNSNSN 5
sheet wait-window "$settings" 5000 || true
expect "the interval shows 30 s" same "$(ask get 1014)" "30"
expect "SSL/TLS shows for POP3" same "$(ask get 1017) $(ask get 1016)" "SSL/TLS 995"
sheet page 1 || true
expect "SMTP port 65535 shows as -1" same "$(ask get 1004)" "-1"
expect "SSL/TLS and the login show for SMTP" same "$(ask get 1016) $(ask get 1017) $(ask get 1018)" \
  "SSL/TLS ivan@example.test smtp-secret"
expect "the pager address is enabled" same "$(ask state 1008)" "enabled"
sheet page 2 || true
expect "the journal path shows" same "$(ask get 1005)" 'c:\quillbox2.log'
sheet press cancel || true
sheet wait-closed "$settings" 3000 || true

choose NNNSNSN 1   # "Выход"
drive wait-gone 5000 || true
for _ in $(seq 100); do kill -0 "$quillbox_pid" 2>/dev/null || break; sleep 0.1; done
expect "the process ended" bash -c "! kill -0 $quillbox_pid 2>/dev/null"
expect "the journal is deleted at exit" test ! -e "$journal2"
quillbox_pid=""

if [ "$failures" != 0 ]; then
  echo "wine-sheet-test: $failures failed" >&2
  exit 1
fi
echo "wine-sheet-test: passed"
