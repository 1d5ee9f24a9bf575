#!/usr/bin/env bash
# The program for Windows PCs, cross-built on Debian 12: installs the
# packages (scripts/windows/packages.sh), builds once into the cache folder
# JXC_WIN_CACHE (default /var/cache/jxc-windows) Qt and the libraries from
# Debian's own sources, cross-builds the program, its tests and benchmarks
# into build-windows/, makes dist/jxc-setup-<version>.exe with NSIS and runs
# the tests under Wine. A second run reuses the cache.
# JXC_WIN_JOBS sets the parallel jobs (4); JXC_WIN_SKIP_TESTS=1 skips the
# Wine tests.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)/windows"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO env JXC_WIN_CACHE="${JXC_WIN_CACHE:-/var/cache/jxc-windows}" bash "$here/packages.sh"
bash "$here/deps.sh"
bash "$here/program.sh"
bash "$here/deploy.sh" > /dev/null
bash "$here/installer.sh"
if [ "${JXC_WIN_SKIP_TESTS:-0}" != 1 ]; then
  bash "$here/tests.sh"
fi
