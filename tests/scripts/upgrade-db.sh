#!/usr/bin/env bash
# scripts/upgrade-db brings a database of an earlier version to the schema a
# new database gets, keeps its rows, and changes nothing when run again; one
# it cannot open is left untouched with exit 3.
set -euo pipefail

readonly ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d /tmp/pdv-upgrade-db-XXXXXX)"
trap 'rm -rf "$work"' EXIT

sql() { ISC_USER=SYSDBA isql-fb -q -bail -ch UTF8 "$1"; }
# The database's metadata as isql writes it, without the lines naming the file.
estrutura() {
  ISC_USER=SYSDBA isql-fb -x -ch UTF8 "$1" | grep -v '^/\*\|^CREATE DATABASE\|^SET SQL DIALECT'
}
falha() { echo "$*" >&2; exit 1; }

bash "$ROOT/scripts/create-db" "$work/novo.fdb" >/dev/null
bash "$ROOT/scripts/create-db" "$work/antigo.fdb" >/dev/null

# The older database: without the booking identities and their indexes, the
# orders' terminal table, the clients' generator, a column in the middle of a
# table, and with the dashboard's older procedure; with rows of its own.
sql "$work/antigo.fdb" <<'SQL'
DROP INDEX UQ_PEDIDOTEMP_LANCAMENTO;
DROP INDEX UQ_ITENSPEDIDO_LANCAMENTO;
ALTER TABLE pedidotemp DROP LANCAMENTO;
ALTER TABLE itenspedido DROP LANCAMENTO;
DROP TABLE pedido_terminal;
DROP GENERATOR GEN_CLIENTES;
ALTER TABLE clientes DROP RG;
SET TERM ^ ;
ALTER PROCEDURE graf_rec_vendas (CAIXA INTEGER)
RETURNS (ABERTO NUMERIC(15,2), RECEBIDO NUMERIC(15,2))
AS
BEGIN
  aberto = 0;
  recebido = COALESCE((SELECT SUM(apagar) FROM pedido WHERE caixa = :caixa), 0);
  SUSPEND;
END^
SET TERM ; ^
INSERT INTO clientes (CODIGO, NOME, TELEFONES, TIPO) VALUES (41, 'Maria da Silva', '(11) 5555-0101', 2);
COMMIT;
SQL
[ "$(estrutura "$work/antigo.fdb")" != "$(estrutura "$work/novo.fdb")" ] || falha "o banco antigo já era igual ao novo"

python3 "$ROOT/scripts/upgrade-db" "$work/antigo.fdb"
diff <(estrutura "$work/antigo.fdb") <(estrutura "$work/novo.fdb") || falha "a estrutura atualizada difere da de um banco novo"

linha="$(sql "$work/antigo.fdb" <<'SQL'
SET HEADING OFF;
SELECT CODIGO || '|' || NOME || '|' || TELEFONES || '|' || TIPO || '|' || COALESCE(RG, '-') FROM clientes;
SELECT 'gerador ' || GEN_ID(GEN_CLIENTES, 0) FROM RDB$DATABASE;
SQL
)"
linha="$(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' <<<"$linha")"
grep -qx '41|Maria da Silva|(11) 5555-0101|2|-' <<<"$linha" || falha "a linha do cliente mudou: $linha"
grep -qx 'gerador 41' <<<"$linha" \
  || falha "o gerador novo não começa depois do maior código: $linha"

# Run again: nothing changes.
antes="$(estrutura "$work/antigo.fdb")"
python3 "$ROOT/scripts/upgrade-db" "$work/antigo.fdb"
[ "$(estrutura "$work/antigo.fdb")" = "$antes" ] || falha "a segunda execução mudou a estrutura"

# A file that is not a database: exit 3, the file as it was.
printf 'não é um banco' >"$work/texto.fdb"
set +e
python3 "$ROOT/scripts/upgrade-db" "$work/texto.fdb" 2>"$work/erro.txt"
rc=$?
set -e
[ "$rc" -eq 3 ] || falha "saída $rc para um arquivo que não é banco"
grep -q "não foi possível abrir" "$work/erro.txt" || falha "sem a mensagem: $(cat "$work/erro.txt")"
[ "$(cat "$work/texto.fdb")" = 'não é um banco' ] || falha "o arquivo foi alterado"
echo "upgrade-db: banco antigo atualizado, linhas mantidas, segunda execução sem mudanças"
