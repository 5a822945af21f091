#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, only those missing,
# and unpacks the time server the tests use into the build folder (argument 1, default build/).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${1:-$ROOT/build}"

PACKAGES=(
  g++ cmake ninja-build pkg-config lld
  qt6-base-dev libqt6sql6-sqlite libgl-dev
  libsqlite3-dev sqlite3
  libicu-dev
  libxlsxwriter-dev libquazip1-qt6-dev libfreexl-dev
  qt6-image-formats-plugins
  fonts-noto-cjk fonts-wqy-microhei fonts-arphic-uming
  libbenchmark-dev
  unzip xvfb poppler-utils
  qt6-translations-l10n libxss-dev xdotool openbox libxtst-dev
  libgif-dev libzint-dev zbar-tools
  libmagick++-dev imagemagick python3-pil
  python3 python3-openpyxl python3-xlwt
  libcap2 libgnutls30 libnettle8 libseccomp2
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
updated=0
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  updated=1
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The SNTP tests run chrony's daemon on loopback. It is only unpacked, never installed:
# installing it would replace the machine's own time service and start one that reaches
# public servers.
CHRONY_DIR="$BUILD_DIR/tools/chrony"
if [ ! -x "$CHRONY_DIR/usr/sbin/chronyd" ]; then
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  chmod 755 "$tmp"
  if ! (cd "$tmp" && apt-get download -qq chrony 2>/dev/null); then
    [ "$updated" -eq 1 ] || $SUDO apt-get update -qq
    (cd "$tmp" && apt-get download -qq chrony)
  fi
  mkdir -p "$CHRONY_DIR"
  dpkg-deb -x "$tmp"/chrony_*.deb "$CHRONY_DIR"
fi
