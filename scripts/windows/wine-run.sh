#!/usr/bin/env bash
# Runs a Windows program of the cross-build under Wine: the emulator that
# CTest puts in front of every test (CMAKE_CROSSCOMPILING_EMULATOR). Qt's,
# the libraries' and GCC's DLLs are found through WINEPATH, Qt's plugins
# through QT_PLUGIN_PATH; the Wine prefix lives in the cache.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/env.sh"
export WINEPREFIX="${WINEPREFIX:-$JXC_WIN_CACHE/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
gccdir="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
export WINEPATH="$(winpath "$JXC_WIN_QT/bin");$(winpath "$JXC_WIN_DEPS/bin");$(winpath "$gccdir");$(winpath /usr/x86_64-w64-mingw32/lib)"
export QT_PLUGIN_PATH="Z:$JXC_WIN_QT/plugins"
exec wine "$@"
