#!/usr/bin/env bash
# Another local user (nobody) reads every process's arguments and every file
# it may read under /tmp and /dev/shm while a part of the suite that hands
# passwords around runs on the test server of scripts/servidor-teste: the
# real-display scenario with the relay that cuts the link (root and a network
# namespace; skipped inside it otherwise), every check of it (the suite
# runs that scenario only here), and a server suite of the database layer.
# Neither the test server's password nor this installation's (its
# pdv-senha-sysdba) is ever among what nobody saw, while a word planted in a
# file open to all and one planted in a process's arguments are: the sampler
# sees what it should. This installation's server is untouched: the same
# processes, firebird.conf and kept password, still answering with it.
#
#   senhas-da-suite.sh PDV PDVSENHA PASTA_DAS_FOTOS REPASSE_CORTE TESTE_DO_SERVIDOR OLHA_JANELA
#
# Run by hand outside `make test`, it starts a test server of its own first.
set -uo pipefail

readonly ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
readonly SKIP=77
readonly BAR_CONF=/etc/firebird/3.0/firebird.conf
readonly BAR_SENHA=/etc/firebird/3.0/pdv-senha-sysdba
# A round reads every file under /tmp and /dev/shm that nobody may read, so
# its length follows what the machine keeps there (a clone of the project
# with its build under /tmp took over two minutes): this bound only tells a
# stuck sampler apart, within the test's own time-out of 600 s.
readonly PRAZO=480

if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null || [ ! -x /usr/sbin/fbguard ]; then
  echo "Teste pulado: precisa de root, setpriv e do servidor Firebird 3 instalado."
  exit "$SKIP"
fi
[ -n "${PDV_FB_TESTE:-}" ] || exec bash "$ROOT/scripts/servidor-teste" bash "$0" "$@"
readonly PDV="$1" PDVSENHA="$2" FOTOS="$3" REPASSE_CORTE="$4" SUITE_SERVIDOR="$5" OLHA_JANELA="$6"

work="$(mktemp -d /tmp/pdv-senhas-da-suite-XXXXXX)"
isca=""
iscado=""
vigia=""
cleanup() {
  [ -z "$vigia" ] || kill -TERM "$vigia" 2>/dev/null
  [ -z "$iscado" ] || kill "$iscado" 2>/dev/null
  rm -rf "$work" "$isca"
}
trap cleanup EXIT

# shellcheck source=tests/scripts/verificacoes.sh
source "$(dirname "${BASH_SOURCE[0]}")/verificacoes.sh"

# The Debian server of this machine: its guard, the fbguard that keeps
# Debian's pid file (/run/firebird3.0/firebird.pid), and the server that
# guard runs, read without a new process. The private servers the tests
# start and stop meanwhile keep their pid files elsewhere.
bar_pids() {
  local d comm argumentos guarda="" pid rest ppid
  for d in /proc/[0-9]*; do
    read -r comm 2>/dev/null <"$d/comm" || continue
    [ "$comm" = fbguard ] || continue
    argumentos="$(tr '\0' ' ' 2>/dev/null <"$d/cmdline")" || continue
    case "$argumentos" in *" /run/firebird3.0/firebird.pid"*) guarda="${d#/proc/}" ;; *) continue ;; esac
    echo "$guarda"
  done
  [ -n "$guarda" ] || return 0
  for d in /proc/[0-9]*; do
    read -r comm 2>/dev/null <"$d/comm" || continue
    [ "$comm" = firebird ] || continue
    read -r pid rest 2>/dev/null <"$d/stat" || continue
    rest="${rest##*) }"
    read -r _ ppid _ <<<"$rest"
    [ "$ppid" = "$guarda" ] && echo "$pid"
  done
}

bar_password() { cat "$BAR_SENHA" 2>/dev/null; }

# What of this installation's server a test could disturb.
bar_state() {
  echo "processos: $(bar_pids | tr '\n' ' ')"
  sha256sum "$BAR_CONF" "$BAR_SENHA" 2>/dev/null
  if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
    echo "responde em 127.0.0.1:3050"
    # The password through the environment only.
    if [ -n "$(bar_password)" ] && ISC_USER=SYSDBA ISC_PASSWORD="$(bar_password)" env -u FIREBIRD_LOCK \
      fbsvcmgr 127.0.0.1/3050:service_mgr -info_server_version >/dev/null 2>&1; then
      echo "aceita a senha guardada"
    fi
  fi
}

before="$(bar_state)"

# The words the sampler must see, planted where nobody can read them.
isca_arquivo="isca-$(LC_ALL=C tr -dc 'a-z0-9' </dev/urandom | head -c 20)"
isca_argumento="isca-$(LC_ALL=C tr -dc 'a-z0-9' </dev/urandom | head -c 20)"
isca="$(mktemp /tmp/pdv-isca-XXXXXX)"
printf 'SENHA=%s\n' "$isca_arquivo" >"$isca"
chmod 644 "$isca"
python3 -c 'import time; time.sleep(3600)' "$isca_argumento" &
iscado=$!

# The words to look for go to the watcher through a pipe: senha 1 and 2 the
# planted ones, 3 the test server's, 4 this installation's.
{
  printf '%s\n' "$isca_arquivo" "$isca_argumento" "$(source "$ROOT/scripts/rota-ini.sh" && server_password)"
  [ -z "$(bar_password)" ] || printf '%s\n' "$(bar_password)"
} | AMOSTRA_VOLTAS="$work/voltas" AMOSTRA_VISTO="$work/visto" python3 "$ROOT/tests/scripts/amostrador.py" vigia \
  >"$work/vigia.out" 2>"$work/vigia.err" &
vigia=$!
[ -n "$(bar_password)" ] || echo "aviso: esta instalação não guarda senha do SYSDBA ($BAR_SENHA): só a do servidor de teste é procurada"

rounds() { cat "$work/voltas" 2>/dev/null || echo 0; }
# Until the sampler has made `n` more rounds than it had.
wait_rounds() {
  local until=$(($(rounds) + $1)) end=$((SECONDS + PRAZO))
  while [ "$(rounds)" -lt "$until" ]; do
    [ "$SECONDS" -lt "$end" ] || { echo "FALHOU: o amostrador parou de ler" >&2; exit 1; }
    kill -0 "$vigia" 2>/dev/null || { echo "FALHOU: o vigia terminou: $(cat "$work/vigia.err")" >&2; exit 1; }
    sleep 0.1
  done
}
wait_rounds 1

echo "== cenário da rede cortada (repasse_corte)"
e2e=0
bash "$ROOT/tests/e2e/rede_cortada.sh" "$PDV" "$PDVSENHA" "$FOTOS" "$REPASSE_CORTE" "$OLHA_JANELA" >"$work/e2e.log" 2>&1 || e2e=$?
# The scenario's own run (it runs only here in the suite): its log whole.
cat "$work/e2e.log"
case "$e2e" in
  0) echo "ok: cenário da rede cortada" ;;
  77) echo "cenário da rede cortada pulado (sem namespace de rede)" ;;
  *) check "cenário da rede cortada" false ;;
esac

echo "== suíte do servidor"
check "suíte do banco pelo servidor" "$SUITE_SERVIDOR" --gtest_filter='DbServerTest.*:DbUnidadeGravada*' \
  --gtest_brief=1

wait_rounds 2
kill -TERM "$vigia"
status=0
wait "$vigia" || status=$?
vigia=""
cat "$work/vigia.out"
seen="$(cat "$work/vigia.err")"
check "o amostrador viu a palavra plantada num arquivo" grep -q "^FALHA: senha 1 vista no arquivo $isca\$" <<<"$seen"
check "o amostrador viu a palavra plantada nos argumentos" grep -q "^FALHA: senha 2 vista nos argumentos" <<<"$seen"
if grep -E "senha [34] vista" <<<"$seen" >&2; then
  check "nenhuma senha vista por outro usuário" false
else
  check "nenhuma senha vista por outro usuário" true
fi
check "o amostrador viu os processos da suíte" grep -qx "$(basename "$SUITE_SERVIDOR")" "$work/visto"
[ "$e2e" != 0 ] || check "o amostrador viu o repasse" grep -qx repasse_corte "$work/visto"
[ "$status" -ne 0 ] || check "o vigia achou as palavras plantadas" false

after="$(bar_state)"
check "o servidor desta instalação ficou como estava" test "$before" = "$after"
[ "$before" = "$after" ] || diff <(echo "$before") <(echo "$after") >&2

if [ "$failures" -ne 0 ]; then
  echo "$failures verificação(ões) falharam" >&2
  exit 1
fi
echo "todas as verificações passaram"
