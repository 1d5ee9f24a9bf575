#!/usr/bin/env bash
# The daily road by keyboard alone on a running program, as an operator
# keys it: the login (F5), a purchase receipt (Alt+1, Enter, F2, code,
# Enter, quantity, Enter, price, Enter, F5, F5 and Enter to save, Ctrl+Tab,
# the menu key and W, F5 to audit) and a sale the same way from Alt+2. The
# program runs on DISPLAY (an X server of 1366x768 with no window manager:
# the window to key into is given the keyboard by its caption, as a window
# manager would when a dialog closes) and its books hold a goods "G1".
# A screenshot of every step goes to the folder $1; $2 names the books file,
# read with sqlite3 at the end to check what the keys did.
# Used by scripts/windows/showcase.sh (the installed Windows program under
# Wine) and runnable against the Linux program the same way.
set -euo pipefail
out="$1"
books="$2"
pause="${JXC_ROAD_PAUSE:-1}"
mkdir -p "$out"
step=0
shot() {
  step=$((step + 1))
  import -window root "$out/$(printf %02d "$step")-$1.png"
}
# The newest visible window whose caption matches gets the keyboard.
focus() {
  local w
  for _ in $(seq 1 30); do
    w="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)"
    [ -n "$w" ] && break
    sleep 0.5
  done
  [ -n "$w" ] || { echo "keyboard road: no window \"$1\""; shot "missing"; return 1; }
  xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  sleep 0.3
}
keys() { xdotool key --delay 120 "$@"; sleep "$pause"; }
typed() { xdotool type --delay 120 "$1"; sleep 0.3; }
# Closes the after-login windows (tip of the day, reminders) when they show.
closeIfShown() {
  local w
  w="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)"
  if [ -n "$w" ]; then
    xdotool windowfocus --sync "$w" 2>/dev/null || true
    keys Escape
  fi
}
# One goods line: F2 opens the goods browser with its search box, the code
# and Enter open the line dialog, quantity Enter price Enter put the line on
# the browser's list, F5 hands the list to the document.
line() {
  keys F2
  sleep 1
  typed "$1"
  keys Return
  sleep 1
  keys ctrl+a
  typed "$2"
  keys Return
  keys ctrl+a
  typed "$3"
  keys Return
  shot "$4-line"
  keys F5
}
# The document's only pending one audited: Ctrl+Tab to the pending list
# (which takes the keyboard), the menu key, W, and the audit dialog's F5.
audit() {
  focus "^$1\$"
  keys ctrl+Tab
  sleep 1
  shot "$2-pending"
  keys Menu
  keys w
  sleep 1
  shot "$2-audit"
  keys F5
  sleep 1
}

focus "操作员登录"
shot login
keys F5
# The tip of the day and then the day's reminders show a moment after the
# login (when the settings ask for them): Esc closes each.
for _ in $(seq 1 12); do
  closeIfShown "每日一贴"
  closeIfShown "今日事件提醒"
  sleep 0.5
done
focus "管理系统 \\["
shot main

keys alt+1
keys Return
sleep 2
focus "^采购入库\$"
line G1 10 5 receipt
focus "^采购入库\$"
shot receipt-entry
keys F5
shot receipt-save
keys Return
sleep 1
audit "采购入库" receipt
focus "^采购入库\$"
keys Escape
sleep 1

focus "管理系统 \\["
keys alt+2
keys Return
sleep 2
focus "^商品销售\$"
line G1 4 8 sale
focus "^商品销售\$"
shot sale-entry
keys F5
sleep 1
shot sale-save
# A sale may ask before it saves; Enter answers the default.
if xdotool search --onlyvisible --name "信息提醒" > /dev/null 2>&1; then keys Return; fi
audit "商品销售" sale
focus "^商品销售\$"
shot sale-done

echo "receipts: $(sqlite3 "$books" "select gl_djh||' status '||j_status from jxc_jhd")"
echo "sales: $(sqlite3 "$books" "select gl_djh||' status '||ls_status||' paid '||ls_sfje from jxc_lsxsd")"
echo "stock of G1: $(sqlite3 "$books" "select kc_sl from jxc_kcsp where g_sn='G1'")"
test "$(sqlite3 "$books" "select count(*) from jxc_lsxsd where ls_status=1")" = 1
test "$(sqlite3 "$books" "select kc_sl=6 from jxc_kcsp where g_sn='G1'")" = 1
echo "keyboard road: the receipt and the sale saved and audited"
