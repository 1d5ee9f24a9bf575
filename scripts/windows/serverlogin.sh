#!/usr/bin/env bash
# The installed Windows program (the prefix of showcase.sh) logs in to an
# account set on a PostgreSQL server of the host, over TCP on 127.0.0.1 with
# TLS checked against the server's certificate: a throwaway cluster
# (scripts/pgcluster.sh) is given a TCP port and a certificate for
# 127.0.0.1, a ready server set is made on it through the program's own code
# (jxc_makeserverset of the Linux build, over the cluster's socket), the
# installed program's master database is told the server, and the login is
# keyed: the server set chosen in the list of sets, F5.
# Usage: scripts/windows/serverlogin.sh (after showcase.sh; JXC_BUILD_DIR:
# the Linux build, default build/) Pictures, the
# server's log of the program's connections and its TLS session go to
# build-windows/serverlogin/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$here/../.." && pwd)"
OUT="$ROOT/build-windows/serverlogin"
PREFIX="${JXC_SHOWCASE_PREFIX:-$ROOT/build-windows/showcase/prefix}"
tool="${JXC_BUILD_DIR:-$ROOT/build}/tests/jxc_makeserverset"
port="${JXC_SERVERLOGIN_PORT:-54329}"
program_dir="$PREFIX/drive_c/Program Files/jxc"
[ -e "$program_dir/jxc.exe" ] || { echo "serverlogin: no installed program in $PREFIX (run showcase.sh first)"; exit 1; }
[ -x "$tool" ] || { echo "serverlogin: $tool is missing (build the Linux program first)"; exit 1; }
rm -rf "$OUT"; mkdir -p "$OUT"

# shellcheck source=../pgcluster.sh
source "$here/../pgcluster.sh"
pg_cluster_start
display=":${JXC_SERVERLOGIN_DISPLAY:-88}"
xvfb=""
cleanup() {
  WINEPREFIX="$PREFIX" wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  pg_cluster_stop
}
trap cleanup EXIT
dir="$JXC_PG_DIR"
bin="$(pg_cluster_bindir)"

# The server's certificate for 127.0.0.1 (self-signed: the desk trusts this
# very certificate), its key readable by the server's owner alone.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
  -addext "subjectAltName=IP:127.0.0.1" -keyout "$OUT/server.key" -out "$OUT/server.crt" 2> "$OUT/openssl.log"
owner="$(stat -c %U "$dir")"
install -o "$owner" -m 600 "$OUT/server.key" "$dir/server.key"
install -o "$owner" -m 644 "$OUT/server.crt" "$dir/server.crt"
rm -f "$OUT/server.key"
pg_cluster_as_owner sh -c "cat >> '$dir/data/postgresql.conf'" <<CONF
listen_addresses = '127.0.0.1'
port = $port
ssl = on
ssl_cert_file = '$dir/server.crt'
ssl_key_file = '$dir/server.key'
log_connections = on
log_disconnections = on
log_statement = 'all'
log_line_prefix = '%m [%p] %u@%d %h '
CONF
pg_cluster_as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 restart > /dev/null
export PGPORT="$port"
psql -qAt -v ON_ERROR_STOP=1 -d postgres -c "create database jxc"
# The installed program's master database names the server as the desk
# reaches it: TCP on 127.0.0.1, the list database, the role, and the
# certificate file to check the server against (verify-full).
cp "$OUT/server.crt" "$PREFIX/drive_c/ProgramData/jxc/server.crt"
master="$PREFIX/drive_c/ProgramData/jxc/data/codeinfo.db"
set_db="$("$tool" "$dir" "$port" jxc "$PGUSER" "服务器演示帐套" "$master" 127.0.0.1 "$port" 'C:\ProgramData\jxc\server.crt' "$JXC_PG_DESK")"
echo "server set made: database $set_db on 127.0.0.1:$port" | tee "$OUT/notes.txt"
sqlite3 "$master" "select zs_host, zs_port, zs_dbname, zs_user, zs_sslmode, zs_sslcert from jxc_ztserver" | tee -a "$OUT/notes.txt"

# The showcase ended its program with wineserver -k: the lock file of that
# copy stays, and a Wine process that took over its id keeps it looking held.
rm -f "$PREFIX/drive_c/ProgramData/jxc/hoqelvix.lock"
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp > "$OUT/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display"
sleep 2
# Nothing of the cluster's socket reaches the program: it reads the server
# from its master database only.
( unset PGHOST PGPORT PGUSER PGDATABASE
  cd "$program_dir" && WINEPREFIX="$PREFIX" WINEDEBUG="${JXC_SERVERLOGIN_WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=" \
    wine jxc.exe > "$OUT/program.log" 2>&1 ) &
focus() {
  local w=""
  for _ in $(seq 1 180); do
    w="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)"
    [ -n "$w" ] && break
    sleep 1
  done
  [ -n "$w" ] || { echo "serverlogin: no window \"$1\"" | tee -a "$OUT/notes.txt"; import -window root "$OUT/missing.png"; return 1; }
  xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  sleep 0.5
}
focus "操作员登录"
sleep 3
# The password box has the keyboard; back to the list of sets, its last
# entry (the server's set follows the sets of the data folder), then F5.
xdotool key --delay 200 shift+Tab shift+Tab End
sleep 4
import -window root "$OUT/1-login-server.png"
focus "操作员登录"
xdotool key --delay 200 F5
sleep 3
for _ in $(seq 1 8); do
  for caption in "每日一贴" "今日事件提醒"; do
    w="$(xdotool search --onlyvisible --name "$caption" 2>/dev/null | tail -1 || true)"
    [ -n "$w" ] && { xdotool windowfocus --sync "$w" 2>/dev/null || true; xdotool key Escape; sleep 1; }
  done
  sleep 0.5
done
# An Escape that reached the main window (the tip closed under it) asks
# whether to quit: answered no, so the picture shows the main window.
w="$(xdotool search --onlyvisible --name "信息提醒" 2>/dev/null | tail -1 || true)"
[ -n "$w" ] && { xdotool windowfocus --sync "$w" 2>/dev/null || true; xdotool key Escape; sleep 1; }
focus "管理系统 \\["
sleep 2
import -window root "$OUT/2-main-server.png"
xdotool search --name . getwindowname %@ 2>/dev/null | sort -u > "$OUT/windows.txt" || true
# What the server saw: the program's sessions on the set's database, each
# with its TLS version, from 127.0.0.1 (asked as the cluster's superuser:
# the set's owner does not see the desks' sessions whole: pg_stat_ssl lists
# none of them to it). The superuser is the role of the cluster folder's
# owner, named here: PGUSER names the set's owner.
pg_cluster_as_owner "$bin/psql" -h "$dir" -p "$port" -U "$owner" -qAt -d postgres -F ' | ' -c "select a.datname, a.usename, a.client_addr, a.application_name, s.ssl, s.version
  from pg_stat_activity a join pg_stat_ssl s using (pid) where a.datname in ('jxc', '$set_db') order by a.datname" \
  > "$OUT/sessions.txt" 2>&1
grep -E "connection (authorized|received)" "$dir/server.log" | grep -v '\[local\]' > "$OUT/server-connections.log" || true
{ echo "sessions of the program on the server (database | user | client | application | tls | version):"
  cat "$OUT/sessions.txt"
  echo "server log, connections over TCP:"
  tail -6 "$OUT/server-connections.log"; } | tee -a "$OUT/notes.txt"
# Every statement of the program's sessions, and what the server refused.
grep -v '\[local\]' "$dir/server.log" > "$OUT/server-statements.log" || true
grep -q "^$set_db | .* | 127.0.0.1 | .* | t | TLS" "$OUT/sessions.txt" \
  || { echo "serverlogin: the program holds no TLS session on $set_db"; exit 1; }
echo "serverlogin: the installed program logged in to the server set $set_db over TLS" | tee -a "$OUT/notes.txt"
