#!/usr/bin/env bash
# Builds the project and runs every test: the whole suite on the embedded
# SQLite books, then the whole suite again on a throwaway PostgreSQL cluster
# of its own (scripts/pgcluster.sh), which is stopped and removed on every
# way out.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${JXC_BUILD_DIR:-$ROOT/build}"
bash "$ROOT/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --no-tests=error --output-on-failure -j "${JXC_JOBS:-$(nproc)}" "$@"

# shellcheck source=pgcluster.sh
source "$ROOT/scripts/pgcluster.sh"
trap 'pg_cluster_stop' EXIT
trap 'pg_cluster_stop; exit 130' INT
trap 'pg_cluster_stop; exit 143' TERM
pg_cluster_start
echo "Running the tests on PostgreSQL (cluster in $JXC_PG_DIR)"
JXC_TEST_ENGINE=postgres ctest --no-tests=error --output-on-failure \
  -j "${JXC_JOBS:-$(nproc)}" "$@"
