#!/usr/bin/env bash
# Qt 6 for Windows from Debian's qt6-base source (the same 6.4.2 as the
# host's tools, which moc, rcc and uic come from): Core, Gui, Widgets, Sql
# (SQLite on the shared sqlite3.dll, PostgreSQL on libpq), PrintSupport,
# Network (TLS through Windows' schannel), Test.
set -euo pipefail
. "$(dirname "$0")/env.sh"
done_stamp="$JXC_WIN_QT/.qt.done"
stamp "$done_stamp" && exit 0
src="$(fetch_source qt6-base)"
work="$JXC_WIN_WORK/qt6"
# libpq's server headers (catalog/pg_type.h) sit under a versioned folder.
pgtype="$(dirname "$(dirname "$(find "$JXC_WIN_DEPS/include" -path '*/server/catalog/pg_type.h' | head -1)")")"
# A build that was stopped goes on where it was (the configure is kept).
if [ ! -e "$work/.configured" ]; then
rm -rf "$work"; mkdir -p "$work"
cd "$work"
# Debian's source has no wintab (no tablet events) and no bundled SQLite.
"$src/configure" -xplatform win32-g++ -qt-host-path /usr -prefix "$JXC_WIN_QT" \
  -release -nomake examples -nomake tests -no-opengl -no-dbus -schannel -no-openssl \
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -no-icu \
  -sql-sqlite -system-sqlite -sql-psql -no-sql-odbc -no-sql-mysql -no-sql-ibase -no-sql-db2 -no-sql-oci \
  -- -DCMAKE_TOOLCHAIN_FILE="$JXC_WIN_TOOLCHAIN" \
     -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo \
     -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DFEATURE_tabletevent=OFF \
     -DSQLite3_INCLUDE_DIR="$JXC_WIN_DEPS/include" -DSQLite3_LIBRARY="$JXC_WIN_DEPS/lib/libsqlite3.dll.a" \
     -DPostgreSQL_INCLUDE_DIR="$JXC_WIN_DEPS/include" -DPostgreSQL_LIBRARY="$JXC_WIN_DEPS/lib/libpq.a" \
     -DPostgreSQL_TYPE_INCLUDE_DIR="$pgtype" > configure.log 2>&1
touch "$work/.configured"
fi
cd "$work"
cmake --build . --parallel "$JXC_WIN_JOBS" > build.log 2>&1
cmake --install . > install.log 2>&1
touch "$done_stamp"
