#!/usr/bin/env bash
# Installs dist/jxc-setup-<version>.exe silently into a fresh Wine prefix
# under Xvfb (1366x768), starts the installed program and takes screenshots
# of its login and, after the login (admin, empty password), its main window
# and every step of a purchase and a sale keyed with the keyboard alone.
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
# The installed program made its books in ProgramData at its start. A goods
# for the road is added beside the login (the file is shared in WAL mode);
# then the day is keyed with the keyboard alone (scripts/keyboardroad.sh):
# the login, a purchase receipt and a sale, each saved and audited.
books="$WINEPREFIX/drive_c/ProgramData/jxc/data/jxc.db"
ls "$WINEPREFIX/drive_c/ProgramData/jxc/data" >> "$OUT/notes.txt" 2>&1 || echo "no data folder in ProgramData" >> "$OUT/notes.txt"
sqlite3 "$books" "insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,g_pjjj,g_scjj,g_cgpl,g_xspl,g_jy,gc_sn,g_sj) values ('G1','演示商品','YSSP','个','','',0,0,0,0,0,0,'1000',8)"
if JXC_ROAD_PAUSE=2 bash "$here/../keyboardroad.sh" "$OUT/road" "$books" > "$OUT/road.log" 2>&1; then
  echo "keyboard road: passed" >> "$OUT/notes.txt"
else
  echo "keyboard road: FAILED (road.log)" >> "$OUT/notes.txt"
fi
cp "$OUT/road/"*main*.png "$OUT/2-main.png" 2>/dev/null || import -window root "$OUT/2-main.png"
xdotool search --name . getwindowname %@ 2>/dev/null | sort -u > "$OUT/windows-after-login.txt" || true
cat "$OUT/road.log" >> "$OUT/notes.txt"
echo "$OUT"
