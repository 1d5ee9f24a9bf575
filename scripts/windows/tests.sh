#!/usr/bin/env bash
# Runs the Windows build's tests under Wine (CTest puts wine-run.sh in front
# of each), on SQLite files. JXC_WIN_TEST_TIMEOUT bounds the whole run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/env.sh"
ROOT="$(cd "$here/../.." && pwd)"
BUILD="${JXC_WIN_BUILD:-$ROOT/build-windows}"
bash "$here/wineprefix.sh"
export WINEPREFIX="$JXC_WIN_CACHE/wineprefix"
cd "$BUILD"
# The layers check reads the sources with bash: the Linux test command runs it.
timeout "${JXC_WIN_TEST_TIMEOUT:-3000}" ctest -j "${JXC_WIN_TEST_JOBS:-3}" -E '^core\.layers$' --output-on-failure \
  --timeout 900 ${JXC_WIN_CTEST_ARGS:-} | tee "$BUILD/wine-tests.log"
