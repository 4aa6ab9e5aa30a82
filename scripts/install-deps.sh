#!/usr/bin/env bash
# Installs what building and testing Quillbox needs on a fresh Debian 12 machine (as root).
set -euo pipefail

packages=(
  # native build and tests
  build-essential cmake ninja-build googletest libgtest-dev libgmock-dev pkg-config
  libssl-dev libsodium-dev libdbus-1-dev libcanberra-dev clang libclang-rt-14-dev valgrind
  # Windows cross build and Wine
  g++-mingw-w64-x86-64 wine wine64 libgnutls30 fonts-wine locales
  # Linux desktop build
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev libxcb1-dev qt6-translations-l10n desktop-file-utils
  # real windows, tray hosts, screenshots
  xvfb xdotool imagemagick trayer xdg-utils x11-utils x11-apps
  # real mail servers and peers
  dovecot-core dovecot-pop3d dovecot-imapd dovecot-lmtpd dovecot-submissiond postfix python3-aiosmtpd fetchmail mpop msmtp openssl time
  # secret service, sound
  dbus gnome-keyring libsecret-tools python3-dbus python3-gi pulseaudio pulseaudio-utils libcanberra-pulse sox
  # packages: the Windows installer, the Debian package (CPack runs file and dpkg-shlibdeps),
  # the service's systemd unit (systemd-analyze, which reads its manual page with man)
  nsis file dpkg-dev lintian appstream systemd man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" != 0 ]; then
  echo "install-deps: run as root to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "postfix postfix/main_mailer_type select Local only" | debconf-set-selections
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
