#!/usr/bin/env bash
# OpenSSL for Windows (libssl-3-x64.dll, libcrypto-3-x64.dll) from Debian's
# openssl source: libpq's TLS to the server.
set -euo pipefail
. "$(dirname "$0")/env.sh"
done_stamp="$JXC_WIN_DEPS/.openssl.done"
stamp "$done_stamp" && exit 0
src="$(fetch_source openssl)"
work="$JXC_WIN_WORK/openssl"
rm -rf "$work"; mkdir -p "$work"
( cd "$work" && "$src/Configure" mingw64 shared no-tests --cross-compile-prefix=x86_64-w64-mingw32- \
    --prefix="$JXC_WIN_DEPS" --libdir=lib --openssldir="C:/ProgramData/jxc/ssl" > configure.log
  make -j"$JXC_WIN_JOBS" build_libs > make.log
  make install_dev install_runtime_libs >> make.log 2>&1 || make install_sw >> make.log )
touch "$done_stamp"
