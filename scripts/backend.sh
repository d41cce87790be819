#!/usr/bin/env bash
# The local backend for ./run: a private PostgreSQL cluster (Unix socket only) and the gateway on
# loopback. Usage: scripts/backend.sh start|stop|status|env
#
# Everything lives in ${XDG_DATA_HOME:-~/.local/share}/doravek/backend:
#   pgdata/        the cluster (made by initdb on first start)
#   socket/        its Unix socket (mode 0700)
#   backend.env    settings, made once with a random JWT secret (mode 0600)
#   gateway.log    the gateway's log; e-mail codes of sign-up and password reset appear here
#   client.json    {"url", "anonKey"} for the interface; client.env has the same as VITE_ lines
# Settings in the environment win over backend.env: DORAVEK_BACKEND_PORT (default 54321),
# DORAVEK_LLM_URL / DORAVEK_LLM_API_KEY / DORAVEK_LLM_MODEL (forward the assistant's chat).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
data="${XDG_DATA_HOME:-$HOME/.local/share}/doravek/backend"
gateway_bin="${DORAVEK_BACKEND_BIN:-$root/build/backend/doravek-backend}"
import_bin="${DORAVEK_IMPORT_BIN:-$root/build/backend/doravek-import}"
port="${DORAVEK_BACKEND_PORT:-54321}"

pg_bin() {
  local dir
  dir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
  [ -n "$dir" ] || { echo "[backend] PostgreSQL bulunamadı (apt-get install postgresql)" >&2; exit 1; }
  echo "$dir"
}

# PostgreSQL will not run as root. Under root the cluster belongs to a system user of its own, and
# its data folder sits where that user can reach it (root's home is closed to others).
db_user=""
pgdata="$data/pgdata"
socket="$data/socket"
pglog="$data/postgres.log"
if [ "$(id -u)" -eq 0 ]; then
  db_user="doravek-db"
  pgdata="/var/lib/doravek/pgdata"
  socket="/var/lib/doravek/socket"
  pglog="/var/lib/doravek/postgres.log"
fi

as_db() {
  if [ -n "$db_user" ]; then
    setpriv --reuid="$db_user" --regid="$db_user" --init-groups -- "$@"
  else
    "$@"
  fi
}

ensure_settings() {
  mkdir -p "$data"
  chmod 700 "$data"
  if [ ! -f "$data/backend.env" ]; then
    (umask 077 && printf 'DORAVEK_JWT_SECRET=%s\n' "$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')" >"$data/backend.env")
  fi
}

gateway_env() {
  export DORAVEK_BACKEND_CONFIG="$data/backend.env"
  export DORAVEK_DB_HOST="$socket" DORAVEK_DB_PORT=5432 DORAVEK_DB_USER=postgres DORAVEK_DB_NAME=postgres
  export DORAVEK_BACKEND_HOST=127.0.0.1 DORAVEK_BACKEND_PORT="$port"
  export DORAVEK_PUBLIC_URL="http://127.0.0.1:$port"
  export DORAVEK_STORAGE_DIR="${DORAVEK_STORAGE_DIR:-$data/storage}"
}

gateway_running() {
  [ -f "$data/gateway.pid" ] && kill -0 "$(cat "$data/gateway.pid")" 2>/dev/null
}

write_client_config() {
  local keys anon
  keys="$("$gateway_bin" --print-keys)"
  anon="$(printf '%s' "$keys" | sed -E 's/.*"anonKey":"([^"]+)".*/\1/')"
  printf '{"url":"http://127.0.0.1:%s","anonKey":"%s"}\n' "$port" "$anon" >"$data/client.json"
  printf 'VITE_SUPABASE_URL=http://127.0.0.1:%s\nVITE_SUPABASE_ANON_KEY=%s\n' "$port" "$anon" >"$data/client.env"
}

start() {
  [ -x "$gateway_bin" ] || { echo "[backend] ağ geçidi derlenmemiş: $gateway_bin (scripts/build.sh)" >&2; exit 1; }
  ensure_settings
  gateway_env
  local bin
  bin="$(pg_bin)"
  if [ -n "$db_user" ]; then
    id "$db_user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$db_user"
    mkdir -p "$pgdata" "$socket"
    chown "$db_user:$db_user" "$pgdata" "$socket" /var/lib/doravek
    chmod 700 "$pgdata" "$socket"
  else
    mkdir -p "$socket"
    chmod 700 "$socket"
  fi
  if [ ! -f "$pgdata/PG_VERSION" ]; then
    echo "[backend] veritabanı ilk kez hazırlanıyor: $pgdata"
    (cd / && as_db "$bin/initdb" -D "$pgdata" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null)
  fi
  if ! (cd / && as_db "$bin/pg_ctl" -D "$pgdata" status >/dev/null 2>&1); then
    touch "$pglog"
    [ -z "$db_user" ] || chown "$db_user" "$pglog"
    (cd / && as_db "$bin/pg_ctl" -D "$pgdata" -w -t 60 -l "$pglog" \
      -o "-k $socket -p 5432 -c listen_addresses= -c unix_socket_permissions=0700" start >/dev/null)
  fi
  if gateway_running; then
    echo "[backend] zaten çalışıyor: http://127.0.0.1:$port"
  else
    nohup "$gateway_bin" >>"$data/gateway.log" 2>&1 </dev/null &
    echo $! >"$data/gateway.pid"
    local tries=0
    until curl -sf -o /dev/null "http://127.0.0.1:$port/auth/v1/health"; do
      tries=$((tries + 1))
      if [ "$tries" -gt 100 ] || ! gateway_running; then
        echo "[backend] ağ geçidi başlamadı; son satırlar:" >&2
        tail -20 "$data/gateway.log" >&2
        exit 1
      fi
      sleep 0.2
    done
  fi
  import_corpus
  write_client_config
  echo "[backend] hazır: http://127.0.0.1:$port"
  echo "[backend] arayüz ayarları: $data/client.json (e-posta kodları: $data/gateway.log)"
}

# The shipped corpus; the import skips a file it has already loaded unchanged.
import_corpus() {
  [ -x "$import_bin" ] || { echo "[backend] içe aktarma aracı derlenmemiş: $import_bin (scripts/build.sh)" >&2; exit 1; }
  "$import_bin" statutes "$root/backend/data/corpus/statutes.jsonl"
  "$import_bin" decisions "$root/backend/data/corpus/decisions.jsonl"
}

stop() {
  if gateway_running; then
    kill "$(cat "$data/gateway.pid")" 2>/dev/null || true
    for _ in $(seq 50); do gateway_running || break; sleep 0.1; done
  fi
  rm -f "$data/gateway.pid"
  if [ -f "$pgdata/PG_VERSION" ]; then
    (cd / && as_db "$(pg_bin)/pg_ctl" -D "$pgdata" -m fast stop >/dev/null 2>&1) || true
  fi
  echo "[backend] durduruldu"
}

status() {
  if gateway_running; then
    echo "[backend] çalışıyor: http://127.0.0.1:$port (veri: $data)"
  else
    echo "[backend] çalışmıyor (veri: $data)"
    return 1
  fi
}

env_lines() {
  ensure_settings
  gateway_env
  write_client_config
  cat "$data/client.env"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) status ;;
  env) env_lines ;;
  *) echo "kullanım: $0 start|stop|status|env" >&2; exit 2 ;;
esac
