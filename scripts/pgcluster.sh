#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: initdb into a temporary
# folder as an unprivileged user, reached through a Unix socket in that
# folder and on 127.0.0.1 at a free port (the same number as the socket's;
# tests that cut a desk's line run it through a proxy of their own to that
# port; nothing listens beyond this machine), tuned for speed (no fsync),
# and removed whole when it stops.
#
# Sourced (by scripts/test.sh):  pg_cluster_start; ...; pg_cluster_stop
# pg_cluster_start sets JXC_PG_DIR and exports PGHOST, PGPORT, PGUSER,
# PGDATABASE and JXC_PG_DESK for the tests (PGPORT is also the TCP port on
# 127.0.0.1), with the two roles a firm has (README.md, "数据库服务器"):
# PGUSER, the owner of the set databases, makes, upgrades, restores and drops
# them (CREATEDB, may end the desks' sessions, no superuser rights);
# JXC_PG_DESK, the desks' role, logs in and reads and writes rows only.
# Run alone: scripts/pgcluster.sh start (prints the folder and the variables)
#            scripts/pgcluster.sh stop <folder>

JXC_PG_ROLE="${JXC_PG_ROLE:-jxc_owner}"
JXC_PG_DESK_ROLE="${JXC_PG_DESK_ROLE:-jxc_desk}"

pg_cluster_bindir() {
  local d
  d="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  if [ -z "$d" ] || [ ! -x "$d/initdb" ]; then
    echo "pgcluster: no PostgreSQL server programs found (scripts/setup.sh installs them)" >&2
    return 1
  fi
  echo "$d"
}

# Runs a command as the cluster's owner: root hands it to the unprivileged
# system user the server package made; anyone else runs it as themselves.
pg_cluster_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && runuser -u "${JXC_PG_OWNER:-postgres}" -- "$@")
  else
    "$@"
  fi
}

pg_cluster_start() {
  local bin dir
  bin="$(pg_cluster_bindir)" || return 1
  dir="$(mktemp -d "${TMPDIR:-/tmp}/jxc-pg.XXXXXX")" || return 1
  JXC_PG_DIR="$dir"
  export JXC_PG_DIR
  if [ "$(id -u)" -eq 0 ]; then
    chown "${JXC_PG_OWNER:-postgres}:" "$dir" || return 1
  fi
  chmod 700 "$dir"
  pg_cluster_as_owner "$bin/initdb" -D "$dir/data" --auth=trust --encoding=UTF8 --locale=C \
    --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; return 1; }
  # TLS on 127.0.0.1 (a desk reaches a server over the network only so):
  # a certificate of the test's own for 127.0.0.1, given to the tests as
  # PGSSLROOTCERT (tests that cut a desk's line connect over TCP).
  local ssl="ssl = off"
  if command -v openssl >/dev/null 2>&1 &&
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
      -addext "subjectAltName=IP:127.0.0.1" -keyout "$dir/server.key" -out "$dir/server.crt" \
      >/dev/null 2>&1; then
    chmod 600 "$dir/server.key"
    chmod 644 "$dir/server.crt"
    if [ "$(id -u)" -eq 0 ]; then
      chown "${JXC_PG_OWNER:-postgres}:" "$dir/server.key" "$dir/server.crt"
    fi
    ssl="ssl = on
ssl_cert_file = '$dir/server.crt'
ssl_key_file = '$dir/server.key'"
    export PGSSLROOTCERT="$dir/server.crt"
  fi
  cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
$ssl
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 300
shared_buffers = 128MB
checkpoint_timeout = 30min
max_wal_size = 4GB
CONF
  # A free port on 127.0.0.1 (nothing answers there); another cluster may
  # take it between the look and the start: then the next one.
  local port attempt started=""
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 40000))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      continue
    fi
    # The last "port" line of the file is the one the server takes.
    echo "port = $port" >>"$dir/data/postgresql.conf"
    if pg_cluster_as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null; then
      started=1
      break
    fi
  done
  [ -n "$started" ] || { cat "$dir/server.log" >&2; return 1; }
  export PGHOST="$dir" PGPORT="$port" PGDATABASE=postgres
  # The roles are made by the cluster's superuser, named after the user
  # that ran initdb: named here, so that a PGUSER left by an earlier
  # cluster of the same shell does not stand in for it.
  local superuser
  superuser="$(pg_cluster_as_owner id -un)" || return 1
  pg_cluster_as_owner "$bin/psql" -U "$superuser" -h "$dir" -p "$port" -d postgres -qAt -v ON_ERROR_STOP=1 \
    -c "create role $JXC_PG_ROLE login createdb nosuperuser nocreaterole" \
    -c "grant pg_signal_backend to $JXC_PG_ROLE" \
    -c "create role $JXC_PG_DESK_ROLE login nocreatedb nosuperuser nocreaterole" >/dev/null || return 1
  export PGUSER="$JXC_PG_ROLE" JXC_PG_DESK="$JXC_PG_DESK_ROLE"
}

pg_cluster_stop() {
  local dir="${1:-${JXC_PG_DIR:-}}" bin
  [ -n "$dir" ] || return 0
  if [ -f "$dir/data/postmaster.pid" ]; then
    bin="$(pg_cluster_bindir)" && pg_cluster_as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
  fi
  rm -rf "$dir"
  if [ "${JXC_PG_DIR:-}" = "$dir" ]; then
    unset JXC_PG_DIR PGSSLROOTCERT
  fi
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case "${1:-}" in
    start)
      pg_cluster_start
      echo "JXC_PG_DIR=$JXC_PG_DIR"
      echo "PGHOST=$PGHOST PGPORT=$PGPORT PGUSER=$PGUSER PGDATABASE=$PGDATABASE JXC_PG_DESK=$JXC_PG_DESK"
      ;;
    stop)
      pg_cluster_stop "${2:?folder of the cluster}"
      ;;
    *)
      echo "usage: $0 start | stop <folder>" >&2
      exit 2
      ;;
  esac
fi
