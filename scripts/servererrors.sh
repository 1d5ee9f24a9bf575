#!/usr/bin/env bash
# A login and the daily road on a throwaway server whose log keeps every
# failed statement (log_min_error_statement = error), then the ERRORs the
# server logged for the program's statements: none is expected, so that no
# statement of the program fails on the server only.
#
# Usage: scripts/servererrors.sh [ctest regex]   (JXC_BUILD_DIR: the build,
# default build/; the regex defaults to the login and daily-road tests)
# Exit 0 when the log has no ERROR, 1 when it has (they are printed).
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${JXC_BUILD_DIR:-$here/build}"
regex="${1:-^app\.(TestLogin|TestDailyRoad)$}"
# shellcheck source=pgcluster.sh
source "$here/scripts/pgcluster.sh"
pg_cluster_start || exit 2
trap 'pg_cluster_stop' EXIT
conf="$JXC_PG_DIR/data/postgresql.conf"
pg_cluster_as_owner sh -c "cat >>'$conf'" <<CONF
log_min_error_statement = error
log_line_prefix = '%m [%p] %u@%d '
CONF
bin="$(pg_cluster_bindir)" || exit 2
pg_cluster_as_owner "$bin/pg_ctl" -D "$JXC_PG_DIR/data" reload >/dev/null || exit 2
sleep 1
(cd "$build" && QT_QPA_PLATFORM=offscreen JXC_TEST_ENGINE=postgres ctest -R "$regex" --output-on-failure) || {
  echo "servererrors: the tests failed" >&2
  exit 2
}
log="$JXC_PG_DIR/server.log"
if grep -q " ERROR: " "$log"; then
  echo "servererrors: statements the server refused:"
  grep -A1 " ERROR: " "$log"
  exit 1
fi
echo "servererrors: no ERROR in the server's log"
