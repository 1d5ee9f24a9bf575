#!/usr/bin/env bash
# The small iconv of iconv.c (a static libiconv.a) that FreeXL links with.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/env.sh"
done_stamp="$JXC_WIN_DEPS/.iconv.done"
stamp "$done_stamp" && exit 0
work="$JXC_WIN_WORK/iconv"
rm -rf "$work"; mkdir -p "$work" "$JXC_WIN_DEPS"/{lib,include}
x86_64-w64-mingw32-gcc-posix -O2 -Wall -I"$here" -c "$here/iconv.c" -o "$work/iconv.o"
x86_64-w64-mingw32-ar rcs "$JXC_WIN_DEPS/lib/libiconv.a" "$work/iconv.o"
cp "$here/iconv.h" "$here/localcharset.h" "$JXC_WIN_DEPS/include/"
touch "$done_stamp"
