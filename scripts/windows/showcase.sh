#!/usr/bin/env bash
# Installs dist/jxc-setup-<version>.exe silently into a fresh Wine prefix
# under Xvfb (1366x768), starts the installed program and takes screenshots
# of its login and, after the login (admin, empty password), its main window.
# Pictures and notes go to build-windows/showcase/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/env.sh"
ROOT="$(cd "$here/../.." && pwd)"
OUT="$ROOT/build-windows/showcase"
setup="$(ls -t "$ROOT"/dist/jxc-setup-*.exe | head -1)"
rm -rf "$OUT"; mkdir -p "$OUT"
export WINEPREFIX="$OUT/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display=":${JXC_SHOWCASE_DISPLAY:-87}"
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp > "$OUT/xvfb.log" 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY="$display"
sleep 2
wineboot -i > "$OUT/wineboot.log" 2>&1 || true
wine "$setup" /S > "$OUT/install.log" 2>&1
wineserver -w
program="$WINEPREFIX/drive_c/Program Files/jxc/jxc.exe"
[ -e "$program" ] || { echo "showcase: not installed"; exit 1; }
echo "installed: $(ls "$WINEPREFIX/drive_c/Program Files/jxc" | wc -l) entries; uninstaller: $(ls "$WINEPREFIX/drive_c/Program Files/jxc/uninstall.exe")" > "$OUT/notes.txt"
ls "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/"* >> "$OUT/notes.txt" 2>&1 || true
( cd "$WINEPREFIX/drive_c/Program Files/jxc" && wine jxc.exe > "$OUT/program.log" 2>&1 ) &
sleep "${JXC_SHOWCASE_WAIT:-25}"
import -window root "$OUT/1-login.png"
xdotool search --name . getwindowname %@ 2>/dev/null | sort -u > "$OUT/windows-at-login.txt" || true
# The login's OK button takes the default operator with the empty password.
xdotool key Return
sleep "${JXC_SHOWCASE_WAIT:-25}"
import -window root "$OUT/2-main.png"
xdotool search --name . getwindowname %@ 2>/dev/null | sort -u > "$OUT/windows-after-login.txt" || true
ls "$WINEPREFIX/drive_c/ProgramData/jxc/data" >> "$OUT/notes.txt" 2>&1 || echo "no data folder in ProgramData" >> "$OUT/notes.txt"
echo "$OUT"
