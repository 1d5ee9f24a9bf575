#!/usr/bin/env bash
# Builds the program (only the application and the files that ship beside it,
# not the tests and benchmarks) and starts it on its default embedded
# database (build/bin/data/jxc.db, created at first start). Without a display
# it runs under a virtual X server.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${JXC_BUILD_DIR:-$ROOT/build}"
JXC_TARGETS="--target jxc shipfiles" bash "$ROOT/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$BUILD/bin/jxc" "$@"
fi
exec "$BUILD/bin/jxc" "$@"
