#!/usr/bin/env bash
# FreeXL for Windows (a static libfreexl.a) from Debian's freexl source, on the
# small iconv of iconv.c.
set -euo pipefail
. "$(dirname "$0")/env.sh"
done_stamp="$JXC_WIN_DEPS/.freexl.done"
stamp "$done_stamp" && exit 0
src="$(fetch_source freexl)"
work="$JXC_WIN_WORK/freexl"
rm -rf "$work"; mkdir -p "$work"
cd "$work"
"$src/configure" --host=x86_64-w64-mingw32 --prefix="$JXC_WIN_DEPS" --enable-shared --disable-static \
  CPPFLAGS="-I$JXC_WIN_DEPS/include" LDFLAGS="-L$JXC_WIN_DEPS/lib" > configure.log
make -j"$JXC_WIN_JOBS" > make.log
make install >> make.log
# libtool builds it static here: whoever links it links the iconv too.
sed -i 's/^Libs: \(.*\)$/Libs: \1 -liconv/' "$JXC_WIN_DEPS/lib/pkgconfig/freexl.pc"
touch "$done_stamp"
