#!/usr/bin/env bash
# The folders the scripts write in, attacked by another local user (nobody):
# under root's umask 0, scripts/prepare-run makes DADOS/ and Schemas/ 0755,
# its schemas 0644 and the demo database 0660 (the server's), so that nobody can
# move the database away or put a file there; a folder another user
# made first, one others may write in, or a link in a folder's place is
# refused before anything is written (prepare-run, create-db, upgrade-db),
# saying why; a schema another user replaced by a link while the folder was
# open is replaced, never written through. A program folder and a lock
# folder of the test's own: the machine's server and files are not touched.
#
#   pastas-do-programa.sh PDVSENHA   (the program's password tool, build/bin/pdvsenha)
set -uo pipefail

readonly ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
readonly PDVSENHA="$1"
readonly SKIP=77

if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null || ! command -v isql-fb >/dev/null; then
  echo "Teste pulado: precisa de root, setpriv e do Firebird 3 instalado."
  exit "$SKIP"
fi

# shellcheck source=tests/scripts/verificacoes.sh
source "$(dirname "${BASH_SOURCE[0]}")/verificacoes.sh"
contains() { grep -qF -- "$2" <<<"$1"; }
mode_of() { stat -c %a "$1"; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

work="$(mktemp -d /tmp/pdv-pastas-do-programa-XXXXXX)"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 "$work/travas"
export PDV_FB_LOCK="$work/travas" FIREBIRD_LOCK="$work/travas"
export PDV_ADMIN_PASSWORD=ADMIN-DAS-PASTAS PDV_MASTER_PASSWORD=MASTER-DAS-PASTAS

# A program folder of the test's (root's, 0755) with the password tool.
new_bin() {
  bin="$work/$1"
  mkdir -m 0755 "$bin"
  cp "$PDVSENHA" "$bin/pdvsenha"
}
# prepare-run on `bin` with umask $1: its output in `out`, its exit in `status`.
prepare() {
  out="$(umask "$1" && bash "$ROOT/scripts/prepare-run" "$bin" 2>&1 </dev/null)"
  status=$?
}
refused() {
  local label="$1" reason="$2"
  check "$label: recusado" test "$status" -ne 0
  check "$label: diz por quê" contains "$out" "$reason"
  check "$label: nenhum schema gravado" test ! -e "$bin/Schemas/nfe_v4.00.xsd"
  check "$label: nenhum banco criado" test ! -e "$bin/DADOS/VANTORA.FDB"
}

echo "== umask 0 do root"
new_bin umask0
prepare 0
check "make run prepara a pasta" test "$status" -eq 0
check "DADOS 0755" test "$(mode_of "$bin/DADOS")" = 755
check "Schemas 0755" test "$(mode_of "$bin/Schemas")" = 755
check "schemas 0644" test "$(mode_of "$bin/Schemas/nfe_v4.00.xsd")" = 644
check "banco 0660, do firebird" test "$(stat -c '%a %U %G' "$bin/DADOS/VANTORA.FDB")" = "660 firebird firebird"
check "outro usuário não tira o banco dali" bash -c '! setpriv --reuid=65534 --regid=65534 --clear-groups mv "$1/DADOS/VANTORA.FDB" "$1/levado.fdb" 2>/dev/null' _ "$bin"
check "outro usuário não põe arquivo em DADOS" bash -c '! setpriv --reuid=65534 --regid=65534 --clear-groups touch "$1/DADOS/x" 2>/dev/null' _ "$bin"
check "outro usuário não põe link em Schemas" bash -c '! setpriv --reuid=65534 --regid=65534 --clear-groups ln -s /etc/shadow "$1/Schemas/x.xsd" 2>/dev/null' _ "$bin"
check "o banco continua no lugar" test -f "$bin/DADOS/VANTORA.FDB"

echo "== um schema trocado por um link enquanto a pasta estava aberta"
alvo="$work/arquivo-do-root"
echo original >"$alvo"
chmod 0644 "$alvo"
chmod 0777 "$bin/Schemas"
as_nobody bash -c 'rm -f "$1/Schemas/nfe_v4.00.xsd" && ln -s "$2" "$1/Schemas/nfe_v4.00.xsd"' _ "$bin" "$alvo"
check "o link foi posto" test -L "$bin/Schemas/nfe_v4.00.xsd"
prepare 022
refused_open="$status"
check "pasta aberta a todos: recusada" test "$refused_open" -ne 0
check "pasta aberta a todos: diz por quê" contains "$out" "A pasta Schemas do programa, $bin/Schemas, pode ser alterada por outros usuários (modo 777"
check "pasta aberta a todos: o arquivo do root fica" test "$(cat "$alvo")" = original
chmod 0755 "$bin/Schemas"
prepare 022
check "pasta fechada: make run prepara a pasta" test "$status" -eq 0
check "o link é trocado por um schema" test -f "$bin/Schemas/nfe_v4.00.xsd" -a ! -L "$bin/Schemas/nfe_v4.00.xsd"
check "nada escrito através do link" test "$(cat "$alvo")" = original
check "o schema é o do programa" cmp -s "$bin/Schemas/nfe_v4.00.xsd" "$ROOT/resources/schemas/PL_010_V1.30/nfe_v4.00.xsd"

echo "== DADOS feita antes por outro usuário"
new_bin alheia
chmod 1777 "$bin"
as_nobody mkdir -m 0777 "$bin/DADOS"
chmod 0755 "$bin"
prepare 022
refused "DADOS de outro usuário" "A pasta DADOS do programa, $bin/DADOS, é do usuário nobody"

echo "== DADOS aberta a todos"
new_bin aberta
mkdir -m 0777 "$bin/DADOS"
prepare 022
refused "DADOS aberta a todos" "A pasta DADOS do programa, $bin/DADOS, pode ser alterada por outros usuários (modo 777"

echo "== um link no lugar de Schemas"
new_bin link
mkdir -m 0755 "$work/outra-pasta"
ln -s "$work/outra-pasta" "$bin/Schemas"
prepare 022
refused "Schemas um link" "A pasta Schemas do programa, $bin/Schemas, é um link"
check "nada escrito na pasta do link" test -z "$(ls -A "$work/outra-pasta")"

echo "== a pasta do programa aberta a todos (compilada com umask 0)"
new_bin compilada
chmod 0777 "$bin"
prepare 022
refused "pasta do programa aberta" "A pasta compilada do programa, $bin, pode ser alterada por outros usuários (modo 777"

echo "== create-db e upgrade-db numa pasta aberta a todos"
mkdir -m 0777 "$work/publica"
out="$(bash "$ROOT/scripts/create-db" "$work/publica/novo.fdb" 2>&1 </dev/null)"
status=$?
check "create-db: recusado" test "$status" -ne 0
check "create-db: diz por quê" contains "$out" "A pasta do banco, $work/publica, pode ser alterada por outros usuários (modo 777"
check "create-db: nenhum banco criado" test -z "$(ls -A "$work/publica")"
cp "$work/umask0/DADOS/VANTORA.FDB" "$work/publica/antigo.fdb"
out="$(python3 "$ROOT/scripts/upgrade-db" "$work/publica/antigo.fdb" 2>&1 </dev/null)"
status=$?
check "upgrade-db: recusado" test "$status" -ne 0
check "upgrade-db: diz por quê" contains "$out" "A pasta do banco, $work/publica, pode ser alterada por outros usuários (modo 777"
check "upgrade-db: nada escrito ao lado" test "$(ls -A "$work/publica")" = antigo.fdb

[ "$failures" -eq 0 ] || { echo "$failures verificação(ões) falharam." >&2; exit 1; }
echo "Todas as verificações passaram."
