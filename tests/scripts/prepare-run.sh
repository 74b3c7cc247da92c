#!/usr/bin/env bash
# scripts/prepare-run leaves a complete program folder: with the database in
# place it only lays down the tax authority's schemas, and a service-status
# request validates against the folder's own Schemas/ (every file it imports
# is there), as the fiscal component validates it before sending. It takes
# the database the terminal uses (BANCO of rota.ini, upgraded there), stops
# `make run` on a database it cannot open, and leaves a server's database on
# the server. `make run` and `make test` stop a plain user at once.
set -euo pipefail

readonly ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d /tmp/pdv-prepare-run-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export ISC_USER=SYSDBA

falha() {
  echo "FALHA: $*" >&2
  exit 1
}

versao() { isql-fb -q "$1" <<<"SET HEADING OFF; SELECT VERSAO FROM versao_banco;" | tr -d '[:space:]'; }

# A database of the schema, current or one version older.
banco() {
  bash "$ROOT/scripts/create-db" "$1" >/dev/null
  [ "${2:-}" != anterior ] || isql-fb -q "$1" <<<"UPDATE versao_banco SET VERSAO = VERSAO - 1; COMMIT;"
}

# ---- a database already there: never created again, the schemas laid down --
mkdir -p "$work/bin/DADOS"
banco "$work/bin/DADOS/VANTORA.FDB"
atual="$(versao "$work/bin/DADOS/VANTORA.FDB")"
antes="$(stat -c %i "$work/bin/DADOS/VANTORA.FDB")"
bash "$ROOT/scripts/prepare-run" "$work/bin"

cat >"$work/status.xml" <<'XML'
<consStatServ xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><tpAmb>2</tpAmb><cUF>16</cUF><xServ>STATUS</xServ></consStatServ>
XML
xmllint --noout --schema "$work/bin/Schemas/consStatServ_v4.00.xsd" "$work/status.xml"
for schema in nfe_v4.00.xsd envEvento_v1.00.xsd inutNFe_v4.00.xsd; do
  [ -f "$work/bin/Schemas/$schema" ] || falha "falta $schema na pasta Schemas do programa"
done
[ "$(stat -c %i "$work/bin/DADOS/VANTORA.FDB")" = "$antes" ] || falha "o banco existente foi recriado"
echo "prepare-run: pasta do programa completa, o banco existente mantido"

# ---- a file that is no database (empty): make run stops, with the reason ----
mkdir -p "$work/vazio/DADOS"
: >"$work/vazio/DADOS/VANTORA.FDB"
rc=0
bash "$ROOT/scripts/prepare-run" "$work/vazio" 2>"$work/saida" || rc=$?
[ "$rc" -eq 1 ] || falha "um banco vazio não parou make run (saída $rc): $(cat "$work/saida")"
for texto in "o arquivo está vazio (0 bytes)" "prepare-run: o programa não foi aberto"; do
  grep -qF "$texto" "$work/saida" || falha "a mensagem não diz '$texto': $(cat "$work/saida")"
done
! grep -q "mantém aberto" "$work/saida" || falha "um banco vazio foi dito preso pelo servidor: $(cat "$work/saida")"
echo "prepare-run: um banco vazio para make run com o motivo"

# ---- BANCO elsewhere (a folder with a blank): that database is upgraded ----
mkdir -p "$work/outro/dados do bar" "$work/outro/bin"
outro="$work/outro/dados do bar/BAR.FDB"
banco "$outro" anterior
printf '[CONEXAO]\r\nSERVIDOR=LOCALHOST\r\nBANCO="%s"\r\n' "$outro" >"$work/outro/bin/rota.ini"
PDV_ADMIN_PASSWORD=nova-senha-123 bash "$ROOT/scripts/prepare-run" "$work/outro/bin" >"$work/saida" 2>&1 ||
  falha "BANCO em outra pasta: $(cat "$work/saida")"
[ "$(versao "$outro")" = "$atual" ] || falha "o banco de BANCO não foi atualizado: $(cat "$work/saida")"
[ ! -e "$work/outro/bin/DADOS/VANTORA.FDB" ] || falha "um banco de demonstração foi criado ao lado de BANCO"
grep -qF "PDV_ADMIN_PASSWORD e PDV_MASTER_PASSWORD só valem quando o banco é criado" "$work/saida" ||
  falha "a senha dada para um banco que já existe não foi dita ignorada: $(cat "$work/saida")"
grep -qF "$(printf '%q' "$outro")" "$work/saida" || falha "o caminho com espaço não foi dito entre aspas: $(cat "$work/saida")"
echo "prepare-run: o banco de BANCO é o atualizado, as senhas dadas ditas ignoradas"

# ---- SERVIDOR another computer: its database is upgraded there -------------
mkdir -p "$work/cliente/bin"
printf '[CONEXAO]\r\nSERVIDOR=192.0.2.10\r\nBANCO=/srv/pdv/VANTORA.FDB\r\nMODULO=CLIENTE\r\n' >"$work/cliente/bin/rota.ini"
bash "$ROOT/scripts/prepare-run" "$work/cliente/bin" 2>"$work/saida" || falha "terminal cliente: $(cat "$work/saida")"
grep -qF "fica no terminal servidor 192.0.2.10" "$work/saida" || falha "terminal cliente: $(cat "$work/saida")"
[ ! -e "$work/cliente/bin/DADOS/VANTORA.FDB" ] || falha "um banco de demonstração foi criado num terminal cliente"
echo "prepare-run: o banco de um terminal cliente fica para o servidor"

# ---- make run and make test as a plain user: stopped at once, told to use sudo
if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null; then
  for alvo in run test; do
    rc=0
    (cd /tmp && runuser -u nobody -- make -C "$ROOT" BUILD="$work/build-do-root" "$alvo") >"$work/saida" 2>&1 || rc=$?
    [ "$rc" -ne 0 ] || falha "make $alvo como usuário comum não parou"
    grep -qF "use sudo make $alvo" "$work/saida" || falha "make $alvo como usuário comum: $(cat "$work/saida")"
    [ ! -e "$work/build-do-root" ] || falha "make $alvo como usuário comum começou a compilar"
  done
  echo "prepare-run: make run e make test como usuário comum param já, dizendo sudo"
fi
