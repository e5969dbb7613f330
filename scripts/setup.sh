#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone; the package lists are fetched once.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev lld
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libqt6sql6-sqlite
  qt6-translations-l10n
  libsqlite3-dev sqlite3
  libpugixml-dev libcurl4-openssl-dev libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  ieee-data fonts-liberation2 fontconfig
  snmpd snmp snmpsim dmidecode edid-decode poppler-utils tshark iproute2 lshw
  pciutils usb.ids fusioninventory-agent python3-reportlab
  util-linux coreutils procps gzip zlib1g-dev libxml2-utils
  xvfb xauth imagemagick xclip libcanberra-dev x11-xserver-utils xdotool libxcb1-dev openbox
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 cpp
  libldap-dev libsasl2-dev slapd ldap-utils samba-common-bin libnss-wrapper passwd login
  python3 tinyproxy curl binutils xdg-utils
  fping systemd libcap2-bin faketime
  cups cups-client printer-driver-cups-pdf
  breeze-icon-theme librsvg2-bin
  libreoffice-writer-nogui
  libreoffice-calc-nogui time
  python3 tinyproxy curl binutils xdg-utils sqlitebrowser
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  echo "wireshark-common wireshark-common/install-setuid boolean false" | debconf-set-selections || true
  # The tests start slapd with a configuration of their own; the package makes none and starts
  # no directory server.
  echo "slapd slapd/no_configuration boolean true" | debconf-set-selections || true
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
