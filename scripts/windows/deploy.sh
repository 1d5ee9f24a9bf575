#!/usr/bin/env bash
# Lays out the Windows program folder in build-windows/deploy: the program
# folder of the build (the executable and the shipped files), Qt's DLLs and
# plugins, the libraries' DLLs, GCC's runtime and Qt's Chinese translation.
# Also writes the list of shipped files that the uninstaller removes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/env.sh"
ROOT="$(cd "$here/../.." && pwd)"
BUILD="${JXC_WIN_BUILD:-$ROOT/build-windows}"
OUT="$BUILD/deploy"
rm -rf "$OUT"; mkdir -p "$OUT"
cp -a "$BUILD/bin/." "$OUT/"
# Nothing of a run of the build's own folder (books, layouts) ships.
rm -rf "$OUT/data" "$OUT/Layout" "$OUT/tmp" "$OUT"/*.lock
for m in Core Gui Widgets Sql PrintSupport Network; do
  cp "$JXC_WIN_QT/bin/Qt6$m.dll" "$OUT/"
done
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll sqldrivers/qsqlite.dll sqldrivers/qsqlpsql.dll
         tls/qschannelbackend.dll tls/qcertonlybackend.dll imageformats/qgif.dll imageformats/qjpeg.dll
         imageformats/qico.dll)
for p in "${plugins[@]}"; do
  if [ -e "$JXC_WIN_QT/plugins/$p" ]; then
    mkdir -p "$OUT/$(dirname "$p")"
    cp "$JXC_WIN_QT/plugins/$p" "$OUT/$p"
  fi
done
cp "$JXC_WIN_DEPS"/bin/*.dll "$OUT/"
gccdir="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
cp "$gccdir/libstdc++-6.dll" "$gccdir/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$OUT/"
mkdir -p "$OUT/translations"
for qm in qt_zh_CN.qm qtbase_zh_CN.qm; do
  [ -e "/usr/share/qt6/translations/$qm" ] && cp "/usr/share/qt6/translations/$qm" "$OUT/translations/"
done
# The uninstaller removes what was shipped, nothing else: books, layouts and
# pictures that the program made beside itself stay.
( cd "$OUT"
  find . -type f | sed 's|^\./||' | sort | while IFS= read -r f; do
    printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
  done
  find . -mindepth 1 -type d | sed 's|^\./||' | sort -r | while IFS= read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
  done ) > "$BUILD/uninstall-files.nsh"
echo "$OUT"
