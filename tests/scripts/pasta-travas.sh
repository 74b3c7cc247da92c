#!/usr/bin/env bash
# The Firebird lock folder of the installation's server and of every engine
# the scripts embed, made first by another user (nobody, who holds a lock on
# its fb_init), left open to all, a plain file or a link at its name:
# scripts/start-firebird (start and the `make run` step, manter),
# scripts/create-db and scripts/upgrade-db each refuse it, saying why, and
# none waits. The server's pid folder open to all or a link: start-firebird
# refuses it the same way. Missing, the lock folder is made the firebird
# user's (0770) and the server starts with it. A private Firebird root,
# lock path and port of the test's own: the machine's server and its lock
# folder are never touched.
set -uo pipefail

readonly ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
readonly SKIP=77
readonly LIMITE=60  # seconds a refusal may take on a loaded machine; more is a hang
readonly PRAZO=400  # seconds a server start or a database's creation may take on a loaded machine

if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/fbguard ] || ! command -v setpriv >/dev/null; then
  echo "Teste pulado: precisa de root, setpriv e do servidor Firebird 3 instalado."
  exit "$SKIP"
fi
# firebird_root
source "$ROOT/scripts/servidor-teste"

work="$(mktemp -d /tmp/pdv-pasta-travas-XXXXXX)"
chmod 755 "$work"
# A parent any user may write in, as /tmp is.
mkdir -m 1777 "$work/publica"
lock="$work/publica/firebird"
holder=""
cleanup() {
  [ -z "$holder" ] || kill "$holder" 2>/dev/null
  env "${server_env[@]}" bash "$ROOT/scripts/start-firebird" stop >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

firebird_root "$work/fb"
printf 'RemoteBindAddress = 127.0.0.1\nSecurityDatabase = %s\n' "$work/fb/security3.fdb" >"$work/fb/firebird.conf"
mkdir -p "$work/run" "$work/bin"
chown -R firebird:firebird "$work/fb" "$work/run"
port=$((20000 + RANDOM % 10000))
server_env=(PDV_FB_CONF="$work/fb/firebird.conf" PDV_FB_SECURITY_DB="$work/fb/security3.fdb" PDV_FB_RUN="$work/run"
  PDV_FB_LOCK="$lock" PDV_FB_PORT="$port" PDV_FB_SERVICE= PDV_BIN="$work/bin" PDV_FB_PASSWORD=Senha-Das-Travas-1)
# Refused before it is opened: any file will do.
: >"$work/antigo.fdb"

# shellcheck source=tests/scripts/verificacoes.sh
source "$(dirname "${BASH_SOURCE[0]}")/verificacoes.sh"
contains() { grep -qF -- "$2" <<<"$1"; }

# Each script with the lock folder of the test: its output in `out`, its
# exit in `status` (124: still waiting after `limite` seconds, LIMITE while
# a refusal is awaited).
limite="$LIMITE"
run() {
  out="$(timeout -k 5 "$limite" env "${server_env[@]}" "$@" 2>&1 </dev/null)"
  status=$?
}

# Every script refuses the folder as it is, with the reason $2 ($1 names the case).
refused_by_all() {
  local label="$1" reason="$2" command
  for command in "start-firebird start" "start-firebird manter" "create-db $work/novo.fdb" "upgrade-db $work/antigo.fdb"; do
    set -- $command
    if [ "$1" = upgrade-db ]; then run python3 "$ROOT/scripts/$1" "${@:2}"; else run bash "$ROOT/scripts/$1" "${@:2}"; fi
    check "$label, $command: não espera" test "$status" -ne 124
    check "$label, $command: recusado" test "$status" -ne 0
    check "$label, $command: diz por quê" contains "$out" "$reason"
  done
  check "$label: nenhum banco criado" test ! -e "$work/novo.fdb"
  check "$label: nenhum servidor responde" bash -c "! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null"
}

as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

echo "== feita antes por outro usuário, com uma trava segura em fb_init"
as_nobody bash -c 'umask 0; mkdir -m 777 "$1" && : >"$1/fb_init" && : >"$1/fb_guard"' _ "$lock"
setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "r+"); fcntl.lockf(f, fcntl.LOCK_EX); print("preso", flush=True); time.sleep(3600)' \
  "$lock/fb_init" >"$work/preso" 2>&1 &
holder=$!
for _ in $(seq 1 100); do grep -q preso "$work/preso" && break; sleep 0.1; done
refused_by_all "de outro usuário" "é do usuário nobody"
check "de outro usuário: diz como resolver" contains "$out" "sudo rm -rf $lock"
kill "$holder"
holder=""
rm -rf "$lock"

echo "== do root, mas aberta a todos"
mkdir -m 777 "$lock"
chmod 777 "$lock"
refused_by_all "aberta a todos" "pode ser alterada por outros usuários (modo 777"
rm -rf "$lock"

echo "== um arquivo comum no nome"
as_nobody touch "$lock"
refused_by_all "arquivo comum" "não é uma pasta: é um arquivo comum, do usuário nobody"
rm -f "$lock"

echo "== um link no nome"
as_nobody ln -s "$work/fb" "$lock"
refused_by_all "link" "é um link"
rm -f "$lock"

echo "== a pasta dos arquivos de processo do servidor aberta a todos, ou um link"
chmod 777 "$work/run"
run bash "$ROOT/scripts/start-firebird" start
check "pasta de processos aberta: recusada" test "$status" -ne 0
check "pasta de processos aberta: diz por quê" contains "$out" "A pasta dos arquivos de processo do Firebird, $work/run, pode ser alterada por outros usuários (modo 777"
check "pasta de processos aberta: nenhum servidor responde" bash -c "! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null"
chmod 755 "$work/run"
mv "$work/run" "$work/run-de-verdade"
ln -s "$work/publica" "$work/run"
run bash "$ROOT/scripts/start-firebird" start
check "pasta de processos um link: recusada" test "$status" -ne 0
check "pasta de processos um link: diz por quê" contains "$out" "A pasta dos arquivos de processo do Firebird, $work/run, é um link"
rm -f "$work/run"
mv "$work/run-de-verdade" "$work/run"
rm -rf "$lock"

echo "== não existe: feita do usuário firebird, o servidor e o isql-fb a usam"
limite="$PRAZO"
run bash "$ROOT/scripts/start-firebird" start
check "servidor iniciado" test "$status" -eq 0
check "pasta do firebird, 0770" test "$(stat -c '%U %G %a' "$lock" 2>/dev/null)" = "firebird firebird 770"
check "o servidor trava nela" test -e "$lock/fb_init"
run bash "$ROOT/scripts/create-db" "$work/novo.fdb"
check "create-db com ela" test "$status" -eq 0
run bash "$ROOT/scripts/start-firebird" stop

if [ "$failures" -ne 0 ]; then
  echo "$failures verificação(ões) falharam" >&2
  exit 1
fi
echo "todas as verificações passaram"
