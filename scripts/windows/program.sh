#!/usr/bin/env bash
# Cross-builds the program, its tests and benchmarks for Windows into
# build-windows/ (Ninja), against Qt and the libraries of the cache. CTest
# runs the tests through wine-run.sh.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/env.sh"
ROOT="$(cd "$here/../.." && pwd)"
BUILD="${JXC_WIN_BUILD:-$ROOT/build-windows}"
export PKG_CONFIG_LIBDIR="$JXC_WIN_DEPS/lib/pkgconfig" PKG_CONFIG_PATH=
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$JXC_WIN_TOOLCHAIN" -DCMAKE_PREFIX_PATH="$JXC_WIN_QT" -DQT_HOST_PATH=/usr \
  -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$here/wine-run.sh" > "$BUILD.configure.log" 2>&1 \
  || { tail -30 "$BUILD.configure.log"; exit 1; }
cmake --build "$BUILD" -j "$JXC_WIN_JOBS" ${JXC_WIN_TARGETS:-}
