#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Skips apt entirely when everything is already present.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev
  libsqlite3-dev
  postgresql-15 libqt6sql6-psql libpq-dev
  qt6-multimedia-dev gstreamer1.0-plugins-good
  libfreexl-dev libzip-dev libxlsxwriter-dev
  libssl-dev openssl
  fonts-wqy-zenhei qt6-translations-l10n
  xvfb xauth poppler-utils python3-xlwt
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
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
