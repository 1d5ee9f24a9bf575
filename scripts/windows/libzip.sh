#!/usr/bin/env bash
# libzip for Windows (libzip.dll, on zlib1.dll) from Debian's libzip source.
set -euo pipefail
. "$(dirname "$0")/env.sh"
done_stamp="$JXC_WIN_DEPS/.libzip.done"
stamp "$done_stamp" && exit 0
src="$(fetch_source libzip)"
work="$JXC_WIN_WORK/libzip"
rm -rf "$work"; mkdir -p "$work"
cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$JXC_WIN_TOOLCHAIN" \
  -DCMAKE_INSTALL_PREFIX="$JXC_WIN_DEPS" -DBUILD_SHARED_LIBS=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
  -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
  -DENABLE_WINDOWS_CRYPTO=ON -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
  -DZLIB_INCLUDE_DIR="$JXC_WIN_DEPS/include" -DZLIB_LIBRARY="$JXC_WIN_DEPS/lib/libzlib.dll.a" > "$work/../libzip-configure.log"
cmake --build "$work" -j "$JXC_WIN_JOBS" > "$work/build.log"
cmake --install "$work" >> "$work/build.log"
touch "$done_stamp"
