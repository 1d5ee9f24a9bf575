#!/usr/bin/env bash
# libxlsxwriter for Windows (libxlsxwriter.dll, on zlib1.dll) from Debian's
# libxlsxwriter source.
set -euo pipefail
. "$(dirname "$0")/env.sh"
done_stamp="$JXC_WIN_DEPS/.xlsxwriter.done"
stamp "$done_stamp" && exit 0
src="$(fetch_source libxlsxwriter)"
work="$JXC_WIN_WORK/xlsxwriter"
rm -rf "$work"; mkdir -p "$work"
cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$JXC_WIN_TOOLCHAIN" \
  -DCMAKE_INSTALL_PREFIX="$JXC_WIN_DEPS" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
  -DZLIB_INCLUDE_DIR="$JXC_WIN_DEPS/include" -DZLIB_LIBRARY="$JXC_WIN_DEPS/lib/libzlib.dll.a" > "$work/../xlsxwriter-configure.log"
cmake --build "$work" -j "$JXC_WIN_JOBS" > "$work/build.log"
cmake --install "$work" >> "$work/build.log"
touch "$done_stamp"
