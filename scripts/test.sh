#!/usr/bin/env bash
# Builds the project and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${JXC_BUILD_DIR:-$ROOT/build}"
bash "$ROOT/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --no-tests=error --output-on-failure -j "${JXC_JOBS:-$(nproc)}" "$@"
