#!/usr/bin/env bash
# The random histories of the same seeds on the Linux build (build/) and on
# the Windows build under Wine (build-windows/): both write their books (every
# value as the shortest text of its double) and the files must be equal.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$here/../.." && pwd)"
out="${1:-$ROOT/build-windows/samebooks}"
rm -rf "$out"; mkdir -p "$out/linux" "$out/windows"
test="TestRandomHistory everyOperationKeepsTheBooks"
( cd "$ROOT/build/tests" && JXC_BOOKS_DUMP="$out/linux" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 ./test_stock $test > "$out/linux.log" 2>&1 ) \
  || { tail -20 "$out/linux.log"; echo "samebooks: the Linux run failed"; exit 1; }
( cd "$ROOT/build-windows/tests" && JXC_BOOKS_DUMP="$out/windows" QT_QPA_PLATFORM=offscreen \
    "$here/wine-run.sh" ./test_stock.exe $test > "$out/windows.log" 2>&1 ) \
  || { tail -20 "$out/windows.log"; echo "samebooks: the Windows run failed"; exit 1; }
n=0
for f in "$out/linux"/*.txt; do
  name="$(basename "$f")"
  if cmp -s "$f" "$out/windows/$name"; then
    echo "samebooks: $name equal ($(wc -l < "$f") rows, $(sha256sum < "$f" | cut -c1-16))"
    n=$((n + 1))
  else
    echo "samebooks: $name DIFFERS"; diff "$f" "$out/windows/$name" | head -5; exit 1
  fi
done
[ "$n" -gt 0 ] || { echo "samebooks: no books written"; exit 1; }
echo "samebooks: $n seeds give the same books on Linux and on Windows"
