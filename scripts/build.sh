#!/usr/bin/env bash
# Configures and builds the project into build/ (Ninja, RelWithDebInfo).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${JXC_BUILD_DIR:-$ROOT/build}"
bash "$ROOT/scripts/setup.sh"
# Configure every time (a few seconds): it refreshes the source lists and the
# moc bookkeeping of folders whose files changed since the last build.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
# Let moc look at every target again: its step otherwise misses classes added
# to files it had already seen without one.
find "$BUILD" -path '*_autogen/timestamp' -delete 2>/dev/null || true
# ccache (when installed) shares objects between checkouts of the tree.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
# JXC_TARGETS narrows the build ("--target jxc shipfiles": the application
# only); without it everything is built, tests and benchmarks included.
cmake --build "$BUILD" -j "${JXC_JOBS:-$(nproc)}" ${JXC_TARGETS:-}
