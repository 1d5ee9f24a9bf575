#!/usr/bin/env bash
# Makes dist/jxc-setup-<version>.exe from build-windows/deploy with NSIS.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$here/../.." && pwd)"
BUILD="${JXC_WIN_BUILD:-$ROOT/build-windows}"
version="$(sed -n 's/^project(jxc.*VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
mkdir -p "$ROOT/dist"
out="$ROOT/dist/jxc-setup-$version.exe"
makensis -V2 -DVERSION="$version" -DSRCDIR="$BUILD/deploy" -DUNINSTALL_LIST="$BUILD/uninstall-files.nsh" \
  -DOUTFILE="$out" "$here/installer.nsi"
echo "$out"
