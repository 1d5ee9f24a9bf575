#!/usr/bin/env bash
# Installs the Debian packages that cross-build the program for Windows, make
# its installer and run it under Wine; adds Debian's source archive (in a list
# of its own) so that the libraries can be built from Debian's own sources.
# Skips apt when everything is present.
set -euo pipefail
. "$(dirname "$0")/env.sh"

PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 nsis
  dpkg-dev tcl cmake ninja-build make perl pkg-config xz-utils
  qt6-base-dev qt6-base-dev-tools
  xvfb xauth x11-apps xdotool imagemagick fonts-wqy-zenhei sqlite3
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Debian's source archive for this release, kept apart from the machine's own
# apt state: its own sources list and its own lists folder under the cache.
mkdir -p "$JXC_WIN_CACHE/apt/lists/partial" "$JXC_WIN_CACHE/src"
# The cache belongs to the user who builds (run through sudo: the caller).
if [ -n "${SUDO_USER:-}" ] && [ "$(stat -c %U "$JXC_WIN_CACHE")" != "$SUDO_USER" ]; then
  chown -R "$SUDO_USER" "$JXC_WIN_CACHE"
fi
srclist="$JXC_WIN_CACHE/apt/sources.list"
if [ ! -s "$srclist" ]; then
  echo "deb-src http://deb.debian.org/debian bookworm main" > "$srclist"
fi
if ! stamp "$JXC_WIN_CACHE/apt/updated"; then
  apt-get -o Dir::Etc::SourceList="$srclist" -o Dir::Etc::SourceParts=/nonexistent \
          -o Dir::State::Lists="$JXC_WIN_CACHE/apt/lists" update -qq
  touch "$JXC_WIN_CACHE/apt/updated"
  [ -z "${SUDO_USER:-}" ] || chown -R "$SUDO_USER" "$JXC_WIN_CACHE/apt"
fi
