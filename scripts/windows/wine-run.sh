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
# Without a console Qt sends QTest's report and qDebug to the debugger
# (OutputDebugString), which Wine drops: they go to stdout and stderr.
export QT_FORCE_STDERR_LOGGING="${QT_FORCE_STDERR_LOGGING:-1}"
# Wine keeps the host's QT_* variables from Windows programs and hands on
# WINEQT_* as QT_*: the ones for Qt on Windows are given that way.
for name in QT_QPA_PLATFORM QT_QPA_FONTDIR QT_PLUGIN_PATH QT_FORCE_STDERR_LOGGING; do
  [ -n "${!name:-}" ] && export "WINE$name=${!name}"
done
exec wine "$@"
