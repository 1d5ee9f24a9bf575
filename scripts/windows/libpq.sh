#!/usr/bin/env bash
# libpq for Windows (libpq.dll, with OpenSSL) from Debian's postgresql-15
# source: the client library only.
set -euo pipefail
. "$(dirname "$0")/env.sh"
done_stamp="$JXC_WIN_DEPS/.libpq.done"
stamp "$done_stamp" && exit 0
src="$(fetch_source postgresql-15)"
work="$JXC_WIN_WORK/libpq"
rm -rf "$work"; mkdir -p "$work"
cd "$work"
"$src/configure" --host=x86_64-w64-mingw32 --prefix="$JXC_WIN_DEPS" --with-ssl=openssl \
  --without-readline --without-zlib --without-icu --without-gssapi --without-ldap \
  CPPFLAGS="-I$JXC_WIN_DEPS/include" LDFLAGS="-L$JXC_WIN_DEPS/lib" > configure.log
make -C src/include -j"$JXC_WIN_JOBS" > make.log
make -C src/interfaces/libpq -j"$JXC_WIN_JOBS" >> make.log
make -C src/include install >> make.log
make -C src/interfaces/libpq install >> make.log
touch "$done_stamp"
