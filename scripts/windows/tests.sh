#!/usr/bin/env bash
# Runs the Windows build's tests under Wine (CTest puts wine-run.sh in front
# of each), on SQLite files. JXC_WIN_TEST_TIMEOUT bounds the whole run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/env.sh"
ROOT="$(cd "$here/../.." && pwd)"
BUILD="${JXC_WIN_BUILD:-$ROOT/build-windows}"
bash "$here/wineprefix.sh"
export WINEPREFIX="$JXC_WIN_CACHE/wineprefix"
# Nothing of the run outlives it (a test left running when time ran out).
trap 'wineserver -k 2> /dev/null || true' EXIT
cd "$BUILD"
# Qt's offscreen platform on Windows has no fontconfig: it reads the fonts
# of one folder. Given the host's fonts (the ones the Linux tests measure
# text with), the tests' windows lay out text as they do on Linux.
rm -rf "$BUILD/fonts"; mkdir -p "$BUILD/fonts"
find /usr/share/fonts /usr/local/share/fonts -type f \( -name '*.ttf' -o -name '*.ttc' -o -name '*.otf' \) \
  -exec ln -sf {} "$BUILD/fonts/" \; 2> /dev/null || true
export QT_QPA_FONTDIR="Z:$BUILD/fonts"
# Qt's Chinese translation in the translations folder of the cache's Qt,
# where Qt looks first (on Linux Debian's qt6-translations-l10n puts it in
# Qt's folder).
mkdir -p "$JXC_WIN_QT/translations"
for qm in qt_zh_CN.qm qtbase_zh_CN.qm; do
  if [ -e "/usr/share/qt6/translations/$qm" ]; then cp -u "/usr/share/qt6/translations/$qm" "$JXC_WIN_QT/translations/"; fi
done
# The layers check reads the sources with bash: the Linux test command runs it.
timeout "${JXC_WIN_TEST_TIMEOUT:-3000}" ctest -j "${JXC_WIN_TEST_JOBS:-3}" -E '^core\.layers$' --output-on-failure \
  --timeout 900 ${JXC_WIN_CTEST_ARGS:-} | tee "$BUILD/wine-tests.log"
