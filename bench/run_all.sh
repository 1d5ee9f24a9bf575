#!/usr/bin/env bash
# Runs every benchmark once at its default size (10^5 ledger rows where it
# builds a ledger) and, where it takes --million, at 10^6 rows. Each run's
# output goes to OUT/<bench>[-million].txt headed by its command line, the
# date and the load average, so the figures in bench/README.md can be
# traced to the run that gave them.
#
# Usage: bench/run_all.sh [BUILD_DIR] [OUT_DIR] [--no-million]
# JXC_BENCHES="jxcmx stats ..." runs those benches, in that order, instead of
# every bench in name order. With a PostgreSQL server named by libpq's
# variables (PGHOST ...; scripts/pgcluster.sh starts a throwaway one), the
# benches of SERVER_BENCHES also run with --server (OUT/<bench>-server.txt):
# the several-desks bench compares the two engines.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
OUT="${2:-$ROOT/build/bench-runs/$(date -u +%Y%m%d-%H%M)}"
MILLION=1
[[ "${3:-}" == "--no-million" ]] && MILLION=0
SERVER_BENCHES="desks"
mkdir -p "$OUT"
export QT_QPA_PLATFORM=offscreen

run() {
    local name="$1"; shift
    local file="$OUT/$name.txt"
    {
        echo "\$ $*"
        echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); load: $(cut -d' ' -f1-3 /proc/loadavg); cores: $(nproc)"
        /usr/bin/time -f "wall %e s, peak rss %M KiB" "$@" 2>&1
    } > "$file" 2>&1
    echo "$name: $(tail -1 "$file")"
}

if [[ -n "${JXC_BENCHES:-}" ]]; then
    exes=()
    for b in $JXC_BENCHES; do exes+=("$BUILD/bench/jxc_bench_$b"); done
else
    exes=("$BUILD"/bench/jxc_bench_*)
fi
for exe in "${exes[@]}"; do
    [[ -f "$exe" && -x "$exe" ]] || continue
    name="$(basename "$exe")"
    run "$name" "$exe"
    if (( MILLION )) && grep -q -- "--million" "$ROOT/bench/${name#jxc_}.cpp" 2>/dev/null; then
        run "$name-million" "$exe" --million
    fi
    if [[ -n "${PGHOST:-}" && " $SERVER_BENCHES " == *" ${name#jxc_bench_} "* ]]; then
        run "$name-server" "$exe" --server
    fi
done
echo "outputs in $OUT"
