#!/usr/bin/env bash
# scripts/servidor-teste killed outright (SIGKILL, as a cancelled CI job or
# the out-of-memory killer ends it): its watcher stops the run's Firebird
# server and removes the run's folder with its password file. With the
# watcher killed too, the next run finds what was left, stops it, removes
# it and says so. Each run has its own folder, server and port; nothing of
# another run or of the machine's server is touched.
set -uo pipefail

readonly ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
readonly SKIP=77
readonly PRAZO=120  # seconds a start or a stop may take on a loaded machine

if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/fbguard ] || ! command -v setpriv >/dev/null; then
  echo "Teste pulado: precisa de root, setpriv e do servidor Firebird 3 instalado."
  exit "$SKIP"
fi

# shellcheck source=tests/scripts/verificacoes.sh
source "$(dirname "${BASH_SOURCE[0]}")/verificacoes.sh"

work="$(mktemp -d /tmp/pdv-teste-servidor-teste-XXXXXX)"
runs=()      # servidor-teste processes started here
commands=()  # the commands they ran
cleanup() {
  local pid
  for pid in "${runs[@]}" "${commands[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to PRAZO seconds for the command to succeed.
until_true() {
  local end=$((SECONDS + PRAZO))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
silent() { ! answers "$1"; }
# Processes of the Firebird root $1 (by their FIREBIRD), as scripts/start-firebird finds them.
# Read by the shell itself: there are many processes, and the machine may be busy.
server_processes() {
  local d variable
  for d in /proc/[0-9]*; do
    while IFS= read -r -d '' variable; do
      [ "$variable" = "FIREBIRD=$1" ] && echo "${d#/proc/}"
    done 2>/dev/null <"$d/environ"
  done 2>/dev/null
  return 0
}
no_server() { [ -z "$(server_processes "$1")" ]; }
# The watcher of the run folder $1.
watcher_of() {
  local d argument arguments
  for d in /proc/[0-9]*; do
    arguments=""
    while IFS= read -r -d '' argument; do arguments+="$argument "; done 2>/dev/null <"$d/cmdline"
    [[ "$arguments" == *"servidor-teste-vigia $ROOT/scripts/servidor-teste $1 "* ]] && echo "${d#/proc/}"
  done 2>/dev/null
  return 0
}

# A run whose command writes where its server is and its own pid to files
# of `name` and waits: `run_pid`, `folder`, `port` and `command_pid` set.
start_run() {
  local name="$1"
  setsid bash "$ROOT/scripts/servidor-teste" bash -c \
    'echo $$ >"$1.pid"; printf "%s\n" "$PDV_FB_TESTE" >"$1.arquivo.tmp"; mv "$1.arquivo.tmp" "$1.arquivo"; exec sleep infinity' \
    _ "$work/$name" >"$work/$name.log" 2>&1 </dev/null &
  run_pid=$!
  runs+=("$run_pid")
  until_true test -s "$work/$name.arquivo" || { echo "FALHOU: a execução $name não iniciou" >&2; cat "$work/$name.log" >&2; exit 1; }
  command_pid="$(cat "$work/$name.pid")"
  commands+=("$command_pid")
  folder="$(dirname "$(cat "$work/$name.arquivo")")"
  port="$(sed -n 's/^PORTA=//p' "$(cat "$work/$name.arquivo")")"
}

echo "== servidor-teste morto com SIGKILL"
start_run primeira
check "o servidor da execução responde" answers "$port"
check "a pasta guarda a senha da execução" grep -q '^SENHA=' "$folder/servidor"
check "a execução tem seu vigia" test -n "$(watcher_of "$folder")"
kill -KILL "$run_pid"
check "a pasta e a senha são removidas" until_true test ! -e "$folder"
check "nenhum processo do servidor fica" until_true no_server "$folder/fb"
check "o endereço do servidor não responde mais" until_true silent "$port"
check "o vigia termina" until_true test -z "$(watcher_of "$folder")"
kill -KILL "$command_pid" 2>/dev/null

echo "== servidor-teste e seu vigia mortos com SIGKILL: a próxima execução limpa"
start_run segunda
watcher="$(watcher_of "$folder")"
check "a execução tem seu vigia" test -n "$watcher"
kill -KILL $watcher
check "o vigia termina" until_true test -z "$(watcher_of "$folder")"
kill -KILL "$run_pid"
check "sem o vigia, o servidor fica" answers "$port"
check "sem o vigia, a pasta fica" test -e "$folder/servidor"
kill -KILL "$command_pid" 2>/dev/null
out="$(timeout -k 5 "$PRAZO" bash "$ROOT/scripts/servidor-teste" true 2>&1 </dev/null)"
status=$?
check "a próxima execução roda o comando" test "$status" -eq 0
check "a próxima execução diz o que achou" grep -qF "a execução $run_pid terminou sem parar seu servidor Firebird de teste: parado agora, e removida a pasta $folder" <<<"$out"
check "a pasta da anterior é removida" test ! -e "$folder"
check "nenhum processo do servidor anterior fica" no_server "$folder/fb"
check "o endereço do servidor anterior não responde" silent "$port"

echo "== uma execução em andamento não é tomada por sobra"
start_run terceira
out="$(timeout -k 5 "$PRAZO" bash "$ROOT/scripts/servidor-teste" true 2>&1 </dev/null)"
check "outra execução não fala dela" bash -c '! grep -qF "$1" <<<"$2"' _ "$folder" "$out"
check "seu servidor continua respondendo" answers "$port"
check "sua pasta continua" test -e "$folder/servidor"
kill -TERM "$run_pid"
check "terminada, sua pasta é removida" until_true test ! -e "$folder"
check "terminada, seu servidor para" until_true silent "$port"
kill -KILL "$command_pid" 2>/dev/null

[ "$failures" -eq 0 ] || { echo "$failures verificação(ões) falharam." >&2; exit 1; }
echo "Todas as verificações passaram."
