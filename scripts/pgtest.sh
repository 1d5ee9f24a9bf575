#!/usr/bin/env bash
# Runs the tests whose names match a CTest regex on PostgreSQL, on a
# throwaway cluster of its own, with every failing statement named on
# stderr (JXC_SQL_TRACE). For porting and debugging one test at a time:
#   bash scripts/pgtest.sh 'TestNumbering|TestCancel' [more ctest options]
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${JXC_BUILD_DIR:-$ROOT/build}"
# shellcheck source=pgcluster.sh
source "$ROOT/scripts/pgcluster.sh"
trap 'pg_cluster_stop' EXIT
trap 'pg_cluster_stop; exit 130' INT
trap 'pg_cluster_stop; exit 143' TERM
pg_cluster_start >/dev/null
export QT_QPA_PLATFORM=offscreen JXC_SQL_TRACE=1 JXC_TEST_ENGINE=postgres
cd "$BUILD"
pattern="$1"
shift
ctest --no-tests=error --output-on-failure -j "${JXC_JOBS:-3}" -R "$pattern" "$@"
