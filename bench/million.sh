#!/usr/bin/env bash
# The statistics windows at 10^6 ledger rows on both engines, in one table.
# Runs jxc_bench_stats, jxc_bench_jxcmx and jxc_bench_stats2 with
# --million --repeat R on SQLite, then the same with --server on a throwaway
# PostgreSQL cluster (scripts/pgcluster.sh, stopped again at the end), each
# run's output in OUT/<bench>-<engine>.txt headed by its command and the
# load average (`uptime`) at its start and end; then prints one table: every
# figure the benches print as "<what> <ms> ms floor <ms> ms <ratio>x", SQLite
# beside the server, with the server's time over SQLite's.
#
# Usage: bench/million.sh [BUILD_DIR] [OUT_DIR]
# JXC_BENCHES="jxcmx" runs those benches only; JXC_REPEAT (default 5) the
# repeated searches of each window; JXC_TABLE_ONLY=1 prints the table of the
# runs already in OUT_DIR.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
OUT="${2:-$ROOT/build/bench-runs/million-$(date -u +%Y%m%d-%H%M)}"
BENCHES="${JXC_BENCHES:-stats jxcmx stats2}"
REPEAT="${JXC_REPEAT:-5}"
mkdir -p "$OUT"
export QT_QPA_PLATFORM=offscreen

run() {
    local file="$1"; shift
    {
        echo "\$ $*"
        echo "start: $(date -u '+%Y-%m-%d %H:%M:%S UTC'); uptime: $(uptime)"
        "$@" 2>&1
        echo "end: $(date -u '+%Y-%m-%d %H:%M:%S UTC'); uptime: $(uptime)"
    } > "$file" 2>&1
    echo "$(basename "$file"): done ($(tail -1 "$file"))"
}

if [[ -z "${JXC_TABLE_ONLY:-}" ]]; then
for b in $BENCHES; do
    run "$OUT/$b-sqlite.txt" "$BUILD/bench/jxc_bench_$b" --million --repeat "$REPEAT"
done

# shellcheck source=../scripts/pgcluster.sh
source "$ROOT/scripts/pgcluster.sh"
if pg_cluster_start; then
    trap pg_cluster_stop EXIT
    for b in $BENCHES; do
        run "$OUT/$b-server.txt" "$BUILD/bench/jxc_bench_$b" --million --server --repeat "$REPEAT"
    done
else
    echo "no server: the table has SQLite's figures only" >&2
fi
fi

# One table: the figures of both engines by their names, in SQLite's order.
# The benches print "<what> <ms> [ms] floor <ms> [ms] [ratio] <r>[x]" under
# headings ("one month (2024-06) (median of 3)", "ledger rows N"): each
# figure is named with its heading; the figures under "ledger rows" below
# 10^6 are left out.
figures() {
    perl -ne 'chomp;
        if (/^[A-Za-z0-9][^:]*$/ && !/^This plugin/) {
            ($section = $_) =~ s/ *\(medians? of \d+\)//g;
            $rows = $1 if /^ledger rows\s+(\d+)/;
            next;
        }
        print "$section: $1|$2|$4|$7\n" if /^ +(.*\S) +([0-9.]+)( ms)? +floor +([0-9.]+)( ms)? +(ratio +)?([0-9.]+)x?$/
            && (!defined $rows || $rows >= 1000000);' "$1"
}
echo
echo "| figure (10^6 rows) | SQLite ms | floor | ratio | PostgreSQL ms | floor | ratio | server / SQLite |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
for b in $BENCHES; do
    declare -A server=()
    if [[ -f "$OUT/$b-server.txt" ]]; then
        while IFS='|' read -r what ms floor ratio; do
            server["$what"]="$ms|$floor|$ratio"
        done < <(figures "$OUT/$b-server.txt")
    fi
    while IFS='|' read -r what ms floor ratio; do
        IFS='|' read -r sms sfloor sratio <<< "${server[$what]:-||}"
        rel=""
        [[ -n "$sms" ]] && rel="$(awk -v a="$sms" -v b="$ms" 'BEGIN { if (b > 0) printf "%.2f", a / b }')"
        echo "| $b: $what | $ms | $floor | $ratio | $sms | $sfloor | $sratio | $rel |"
    done < <(figures "$OUT/$b-sqlite.txt")
    unset server
done
echo
echo "runs: $OUT"
