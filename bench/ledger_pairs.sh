#!/usr/bin/env bash
# The ledger bench's binaries alternately, each run on a PostgreSQL cluster of
# its own (scripts/pgcluster.sh), so that no run meets another's pages, dead
# rows or autovacuum; its role may checkpoint (pg_checkpoint), so that each
# timed series starts from a checkpointed server. The time (UTC) and the
# machine's load are printed with each run: compare binaries only within one
# call, alternating.
#
# Usage: bench/ledger_pairs.sh "ARGS" BIN [BIN...]
#   e.g. bench/ledger_pairs.sh "--repeat 5 --each" /tmp/before build/bench/jxc_bench_ledger /tmp/before \
#        build/bench/jxc_bench_ledger
# (--server is added to ARGS.)
set -u
args="$1"
shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../scripts/pgcluster.sh"
for b in "$@"; do
  # A cluster of the last run's variables would be asked for this one's roles.
  unset PGUSER PGHOST PGPORT PGDATABASE JXC_PG_DESK
  pg_cluster_start || exit 1
  bin="$(pg_cluster_bindir)"
  pg_cluster_as_owner env -u PGUSER "$bin/psql" -d postgres -qAt -c "grant pg_checkpoint to $JXC_PG_ROLE" >/dev/null
  echo "=== $b $(date -u +%T) $(uptime | sed 's/.*load/load/')"
  # shellcheck disable=SC2086
  "$b" $args --server
  echo "=== end $(date -u +%T) $(uptime | sed 's/.*load/load/')"
  pg_cluster_stop
done
