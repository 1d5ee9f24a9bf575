#!/usr/bin/env bash
# zlib for Windows (libzlib.dll) from Debian's zlib source, through its CMake build.
set -euo pipefail
. "$(dirname "$0")/env.sh"
done_stamp="$JXC_WIN_DEPS/.zlib.done"
stamp "$done_stamp" && exit 0
src="$(fetch_source zlib)"
work="$JXC_WIN_WORK/zlib"
rm -rf "$work"; mkdir -p "$work/build"
# Debian's repacked source leaves out win32/, whose resource file the CMake
# build names for the DLL's version block: a bare one stands in.
cp -a "$src" "$work/src"; mkdir -p "$work/src/win32"; printf '1 VERSIONINFO\nFILEVERSION 1,2,13,0\nBEGIN\nEND\n' > "$work/src/win32/zlib1.rc"
src="$work/src"; work="$work/build"
cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$JXC_WIN_TOOLCHAIN" \
  -DCMAKE_INSTALL_PREFIX="$JXC_WIN_DEPS" -DINSTALL_PKGCONFIG_DIR="$JXC_WIN_DEPS/lib/pkgconfig" > "$work/configure.log"
cmake --build "$work" -j "$JXC_WIN_JOBS" > "$work/build.log"
cmake --install "$work" >> "$work/build.log"
touch "$done_stamp"
