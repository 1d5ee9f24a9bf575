#!/usr/bin/env bash
# The core's rooms, bottom to top: db, base, books, sets. A file of a room
# includes headers of its own room and of the rooms below it, and nothing of
# the program above the core. Outside the engine room no file includes an
# engine's own interface (sqlite3.h, libpq-fe.h) or names a Qt driver: what
# differs between the engines is written once, in src/core/db.
# Prints every breach and fails when there is one. With --rooms-only as its
# second argument it checks the rooms' includes alone.
set -uo pipefail
SRC="${1:-$(cd "$(dirname "$0")/../../src" && pwd)}"
ROOMS_ONLY="${2:-}"
cd "$SRC" || exit 2
rooms=(db base books sets)
fail=0
rank() {
  local i
  for i in "${!rooms[@]}"; do
    [ "${rooms[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}
for room in "${rooms[@]}"; do
  own=$(rank "$room")
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([^"]*)".*/\1/' <<<"$text")
    case "$target" in
      core/*/*)
        troom=$(cut -d/ -f2 <<<"$target")
        trank=$(rank "$troom")
        if [ "$trank" -lt 0 ] || [ "$trank" -gt "$own" ]; then
          echo "upward include: $file:$line: $target"
          fail=1
        fi
        ;;
      core/*)
        echo "include outside the rooms: $file:$line: $target"
        fail=1
        ;;
      */*)
        echo "core includes the program above it: $file:$line: $target"
        fail=1
        ;;
    esac
  done < <(grep -rn '^\s*#\s*include\s*"' "core/$room" --include='*.h' --include='*.cpp')
done
# Every core file stands in a room.
for f in core/*.h core/*.cpp; do
  [ -e "$f" ] && { echo "core file outside the rooms: $f"; fail=1; }
done
# The engines are known by name in the engine room alone.
[ "$ROOMS_ONLY" = "--rooms-only" ] || while IFS= read -r hit; do
  echo "engine named outside core/db: $hit"
  fail=1
done < <(grep -rnE '#\s*include\s*[<"](sqlite3|libpq-fe)\.h[>"]|QPSQL|QSQLITE|Engine::|\<(isPostgres|engineOf)\(' . \
           --include='*.h' --include='*.cpp' | grep -v '^\./core/db/')
# Operating systems are known by name in the engine room alone (its
# platform interface, core/db/platform.h).
[ "$ROOMS_ONLY" = "--rooms-only" ] || while IFS= read -r hit; do
  echo "operating system named outside core/db: $hit"
  fail=1
done < <(grep -rnE '\<(Q_OS_[A-Z0-9_]+|_WIN32|_WIN64|__linux__|__unix__|__APPLE__)\>|#\s*include\s*<(windows|winsock2|ws2tcpip|io|unistd|fcntl|poll|dirent|signal|csignal|pwd|grp|dlfcn)\.h?>|#\s*include\s*<sys/|/proc/self|\<(fork|waitpid|getpid|geteuid|lstat|statfs|mkfifo)\s*\(' . \
           --include='*.h' --include='*.cpp' | grep -v '^\./core/db/')
if [ "$fail" -eq 0 ]; then
  echo "the core's rooms include downward only"
  [ "$ROOMS_ONLY" = "--rooms-only" ] || echo "the engines are named in core/db alone"
  [ "$ROOMS_ONLY" = "--rooms-only" ] || echo "operating systems are named in core/db alone"
fi
exit "$fail"
