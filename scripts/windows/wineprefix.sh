#!/usr/bin/env bash
# Makes the Wine prefix of the cache once (64-bit, no Mono or Gecko asked for).
set -euo pipefail
. "$(dirname "$0")/env.sh"
export WINEPREFIX="$JXC_WIN_CACHE/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stamp "$WINEPREFIX/.ready" && exit 0
wineboot -i > /dev/null 2>&1 || true
wineserver -w || true
touch "$WINEPREFIX/.ready"
