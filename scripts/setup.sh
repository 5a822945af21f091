#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, only those missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libgl-dev
  libsqlite3-dev sqlite3
  libicu-dev
  libxlsxwriter-dev libquazip1-qt6-dev libfreexl-dev
  qt6-image-formats-plugins
  fonts-noto-cjk fonts-wqy-microhei fonts-arphic-uming
  libbenchmark-dev
  unzip xvfb poppler-utils
  qt6-translations-l10n libxss-dev xdotool
  libgif-dev libzint-dev zbar-tools
  python3 python3-openpyxl python3-xlwt
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
