#!/usr/bin/env bash
# scripts/prepare-run leaves a complete program folder: with the database in
# place it only lays down the tax authority's schemas, and a service-status
# request validates against the folder's own Schemas/ (every file it imports
# is there), as the fiscal component validates it before sending. It takes
# the database the terminal uses (BANCO of rota.ini, upgraded there), stops
# `make run` on a database it cannot open, and leaves a server's database on
# the server. `make run` and `make test` stop a plain user at once. The demo
# database's passwords are typed at the terminal or come from the
# environment, never on a command line; BANCO is read as the program reads
# it, and paths are told as upgrade-db tells them.
#
#   prepare-run.sh PDVSENHA   (the program's password tool, build/bin/pdvsenha)
set -euo pipefail

readonly ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
readonly PDVSENHA="$1"
# Its databases in memory where there is a tmpfs: on a disk each takes seconds
# more to be written and synced.
shm=/tmp
[ -w /dev/shm ] && shm=/dev/shm
work="$(mktemp -d "$shm/pdv-prepare-run-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Its engines lock in a folder of its own: it kills creations at random
# moments, and a lock left held must stop no other test.
mkdir -m 0700 "$work/travas"
export PDV_FB_LOCK="$work/travas" FIREBIRD_LOCK="$work/travas"
export ISC_USER=SYSDBA
# shellcheck source=tests/scripts/verificacoes.sh
source "$ROOT/tests/scripts/verificacoes.sh"

falha() {
  echo "FALHA: $*" >&2
  exit 1
}

# Each isql-fb embeds an engine, whose start costs seconds on a busy machine:
# the checks read what they need in one session, of one database or of many.
# The answers (trimmed, no heading) of a query on each database in turn, in
# one session that stops at the first failure: the answers read are those of
# the databases before it.
em_cada() {
  local sql="$1" script="SET HEADING OFF;" banco
  shift
  for banco in "$@"; do
    # isql's CONNECT reads the name between quotes as it is: none inside.
    [[ "$banco" != *"'"* ]] || falha "um caminho com aspas não vai a CONNECT: $banco"
    script+=" CONNECT '$banco'; $sql COMMIT;"
  done
  isql-fb -q -bail <<<"$script" | awk 'NF { print $1 }'
}

# A database of the schema, current or one version older: a copy of the demo
# database made first (each creation takes seconds; what these cases need is
# a database at the name, not a new one).
# With `anterior`, each database given (the rest of the arguments) one version older.
banco() {
  local arquivo
  if [ "$1" = anterior ]; then
    shift
    for arquivo in "$@"; do cp -- "$work/demo2/bin/DADOS/VANTORA.FDB" "$arquivo"; done
    em_cada "UPDATE versao_banco SET VERSAO = VERSAO - 1; COMMIT;" "$@" >/dev/null
  else
    cp -- "$work/demo2/bin/DADOS/VANTORA.FDB" "$1"
  fi
}

# Whether a command's processes (traced by strace in $1) had $2 in their arguments.
in_arguments() { grep -qF -- "$2" "$1"; }

# Whether a stored password (pbkdf2$N$salt$hash) is $2.
stored_is() {
  printf '%s' "$2" | python3 -c 'import hashlib, sys
_, n, salt, h = sys.argv[1].split("$")
sys.exit(hashlib.pbkdf2_hmac("sha256", sys.stdin.read().encode(), bytes.fromhex(salt), int(n)).hex() != h)' "$1"
}

# A program folder with the password tool, as build/bin has it.
program_folder() {
  mkdir -p "$1"
  ln -sf "$PDVSENHA" "$1/pdvsenha"
}

# ---- the demo database's passwords: typed at make run's terminal, never on a
# command line (every process prepare-run starts traced) ----------------------
# (--seccomp-bpf: only execve stops a process; the engines run at full speed)
program_folder "$work/demo/bin"
rc=0
TERMINAL_RESPOSTAS=$'SENHA-DO-ADMIN-7\nSENHA-DO-ADMIN-7\nMASTER-DO-BAR-8\nMASTER-DO-BAR-8' \
  python3 "$ROOT/tests/scripts/terminal.py" strace -f --seccomp-bpf -qq -s 4096 -e trace=execve -o "$work/trace" \
  bash "$ROOT/scripts/prepare-run" "$work/demo/bin" >"$work/saida" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || falha "banco de demonstração com senhas digitadas: saída $rc: $(cat "$work/saida")"
demo="$work/demo/bin/DADOS/VANTORA.FDB"
for pergunta in "Senha do usuário ADMIN (Enter sozinho: gerar uma): " "Senha master (supervisor) (Enter sozinho: gerar uma): "; do
  grep -qF "$pergunta" "$work/saida" || falha "não perguntou '$pergunta': $(cat "$work/saida")"
done
mapfile -t lidos < <(em_cada "SELECT SENHA FROM usuarios WHERE LOGIN = 'ADMIN';
  SELECT 'master:' || SENHAMASTER FROM configuracao; SELECT 'fw:' || MON\$FORCED_WRITES FROM MON\$DATABASE;" "$demo")
[ "${#lidos[@]}" -eq 3 ] || falha "o banco de demonstração não respondeu às consultas: ${lidos[*]}"
stored_is "${lidos[0]}" SENHA-DO-ADMIN-7 || falha "a senha do ADMIN não é a digitada"
stored_is "${lidos[1]#master:}" MASTER-DO-BAR-8 || falha "a senha master não é a digitada"
[ "${lidos[2]}" = fw:1 ] || falha "o banco de demonstração ficou sem forced writes"
for senha in SENHA-DO-ADMIN-7 MASTER-DO-BAR-8; do
  ! in_arguments "$work/trace" "$senha" || falha "a senha $senha apareceu nos argumentos de um processo: $(grep -F "$senha" "$work/trace")"
  ! grep -qF "$senha" "$work/saida" || falha "a senha $senha apareceu na tela"
done
grep -q 'execve(".*pdvsenha"' "$work/trace" || falha "o rastro não viu os processos de create-db"
echo "prepare-run: as senhas do banco de demonstração digitadas no terminal, fora dos argumentos"

# Without a terminal (CI): from the environment, or generated and printed once.
program_folder "$work/demo2/bin"
PDV_ADMIN_PASSWORD=DO-AMBIENTE-9 strace -f --seccomp-bpf -qq -s 4096 -e trace=execve -o "$work/trace" \
  bash "$ROOT/scripts/prepare-run" "$work/demo2/bin" </dev/null >"$work/saida" 2>&1 ||
  falha "banco de demonstração sem terminal: $(cat "$work/saida")"
demo="$work/demo2/bin/DADOS/VANTORA.FDB"
mapfile -t lidos < <(em_cada "SELECT SENHA FROM usuarios WHERE LOGIN = 'ADMIN'; SELECT VERSAO FROM versao_banco;" "$demo")
[ "${#lidos[@]}" -eq 2 ] || falha "o banco de demonstração sem terminal não respondeu às consultas: ${lidos[*]}"
stored_is "${lidos[0]}" DO-AMBIENTE-9 || falha "a senha do ADMIN não é a do ambiente"
# The schema's version, of every database made here.
atual="${lidos[1]}"
! in_arguments "$work/trace" DO-AMBIENTE-9 || falha "a senha do ambiente apareceu nos argumentos de um processo"
gerada="$(sed -n 's/^Senha master (supervisor), gerada (anote, não será mostrada de novo): //p' "$work/saida")"
[ -n "$gerada" ] || falha "a senha master não foi gerada e mostrada: $(cat "$work/saida")"
! in_arguments "$work/trace" "$gerada" || falha "a senha gerada apareceu nos argumentos de um processo"
echo "prepare-run: sem terminal, a senha do ambiente ou uma gerada, fora dos argumentos"

# ---- a database already there: never created again, the schemas laid down --
mkdir -p "$work/bin/DADOS"
banco "$work/bin/DADOS/VANTORA.FDB"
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

# ---- the demo database deleted: made again, however rota.ini spells its path -
# The program writes BANCO as an absolute path at its first start, while make
# run names the folder as build/bin: the same file either way.
program_folder "$work/refeito/bin"
ln -s "$work/refeito/bin" "$work/refeito/atalho"
refeito="$work/refeito/bin/DADOS/VANTORA.FDB"
# Each database made is kept under a name of its own (a hard link) and all
# are read after the loop, in one session.
mkdir "$work/refeitos"
feitos=() grafias=()
for grafia in "$refeito" "$work/refeito/bin/./DADOS//VANTORA.FDB" "$work/refeito/atalho/DADOS/VANTORA.FDB" \
  "$work/refeito/bin/../bin/DADOS/VANTORA.FDB" "${refeito//\//\\}"; do
  rm -f "$refeito"
  printf '[CONEXAO]\r\nSERVIDOR=LOCALHOST\r\nBANCO=%s\r\n' "$grafia" >"$work/refeito/bin/rota.ini"
  inicio="$(date +%s%N)"
  (cd "$work/refeito" && PDV_ADMIN_PASSWORD=REFEITO-123 bash "$ROOT/scripts/prepare-run" bin) </dev/null \
    >"$work/saida" 2>&1 || falha "BANCO=$grafia, banco apagado: $(cat "$work/saida")"
  # How long a creation takes here, for the stops below.
  duracao_ms=$((($(date +%s%N) - inicio) / 1000000))
  [ -e "$refeito" ] || falha "BANCO=$grafia: o banco apagado não foi feito de novo: $(cat "$work/saida")"
  feitos+=("$work/refeitos/${#feitos[@]}.fdb")
  grafias+=("$grafia")
  ln -- "$refeito" "${feitos[-1]}"
  cp -- "$work/saida" "${feitos[-1]}.saida"
done
mapfile -t lidos < <(em_cada "SELECT VERSAO FROM versao_banco;" "${feitos[@]}")
for i in "${!feitos[@]}"; do
  [ "${lidos[i]:-}" = "$atual" ] ||
    falha "BANCO=${grafias[i]}: o banco apagado não foi feito de novo: $(cat "${feitos[i]}.saida")"
done
rm -rf "$work/refeitos"
echo "prepare-run: o banco de demonstração apagado é feito de novo, como quer que o rota.ini escreva o caminho"

# ---- the first creation stopped at any moment: the next make run creates it -
# Stopped as Ctrl-C, a closed terminal or a kill stop it (the script alone, or
# with every program it started), at a random moment of a creation: at the
# name there is nothing or a whole database, nothing of it is left in /tmp,
# and the next make run makes the database.
program_folder "$work/parado/bin"
parado="$work/parado/bin/DADOS/VANTORA.FDB"
touch "$work/marca"
# What each stop left at the name is kept aside (a hard link) and read with
# the database of the make run that follows them.
mkdir "$work/deixados"
deixados=() paradas=()
semente="${SEMENTE_PARADAS:-$RANDOM}"
RANDOM="$semente"
echo "prepare-run: paradas da criação, semente $semente (SEMENTE_PARADAS), criação de ${duracao_ms} ms"
while read -r sinal alvo; do
  rm -f "$parado"
  # With SIGINT as a terminal's Ctrl-C finds it: a command put in the
  # background by a script starts with it ignored.
  PDV_BIN="$work/parado/bin" PDV_ADMIN_PASSWORD=PARADO-123 setsid env --default-signal=INT \
    bash "$ROOT/scripts/create-db" "$parado" --demo >/dev/null 2>&1 </dev/null &
  pid=$!
  momento=$(((RANDOM * 32768 + RANDOM) % (duracao_ms + 1)))
  sleep "$((momento / 1000)).$(printf '%03d' $((momento % 1000)))"
  # Already ended when the moment came after the creation: nothing to stop.
  if [ "$alvo" = grupo ]; then kill -"$sinal" -- "-$pid"; else kill -"$sinal" "$pid"; fi 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ -e "$parado" ]; then
    deixados+=("$work/deixados/${#deixados[@]}.fdb")
    paradas+=("SIG$sinal ($alvo) a $momento ms")
    ln -- "$parado" "${deixados[-1]}"
  fi
  echo "  SIG$sinal ($alvo) a $momento ms: $([ -e "$parado" ] && echo "banco inteiro" || echo "nada no nome")"
done <<'PARADAS'
INT grupo
HUP grupo
TERM script
KILL script
KILL grupo
KILL grupo
PARADAS
rm -f "$parado"
PDV_ADMIN_PASSWORD=PARADO-123 bash "$ROOT/scripts/prepare-run" "$work/parado/bin" </dev/null >"$work/saida" 2>&1 ||
  falha "make run depois das paradas: $(cat "$work/saida")"
mapfile -t lidos < <(em_cada "SELECT VERSAO FROM versao_banco;" "$parado" "${deixados[@]}")
[ "${lidos[0]:-}" = "$atual" ] || falha "make run depois das paradas não criou o banco: $(cat "$work/saida")"
for i in "${!deixados[@]}"; do
  [ "${lidos[i + 1]:-}" = "$atual" ] || falha "${paradas[i]}: um banco pela metade ficou no nome"
done
rm -rf "$work/deixados"
[ -z "$(ls -A "$work/parado/bin/DADOS" | grep -v '^VANTORA.FDB$')" ] ||
  falha "sobrou algo ao lado do banco: $(ls -A "$work/parado/bin/DADOS")"
sobras="$(find /tmp -maxdepth 1 -type f -newer "$work/marca" -exec grep -lF "$parado" {} + 2>/dev/null || true)"
[ -z "$sobras" ] || falha "a criação deixou em /tmp: $sobras"
echo "prepare-run: a criação parada a qualquer momento não deixa nada pela metade; o make run seguinte cria o banco"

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
# The database of the next case too (written the Windows way), both made
# older in one session.
barras="$work/outro/dados do bar/BARRAS.FDB"
banco anterior "$outro" "$barras"
printf '[CONEXAO]\r\nSERVIDOR=LOCALHOST\r\nBANCO="%s"\r\n' "$outro" >"$work/outro/bin/rota.ini"
PDV_ADMIN_PASSWORD=nova-senha-123 bash "$ROOT/scripts/prepare-run" "$work/outro/bin" >"$work/saida" 2>&1 ||
  falha "BANCO em outra pasta: $(cat "$work/saida")"
# Its version is read with the next case's database.
cp -- "$work/saida" "$work/saida-outro"
[ ! -e "$work/outro/bin/DADOS/VANTORA.FDB" ] || falha "um banco de demonstração foi criado ao lado de BANCO"
grep -qF "PDV_ADMIN_PASSWORD e PDV_MASTER_PASSWORD só valem quando o banco é criado" "$work/saida" ||
  falha "a senha dada para um banco que já existe não foi dita ignorada: $(cat "$work/saida")"
quoted="$(python3 -c 'import shlex, sys; print(shlex.quote(sys.argv[1]))' "$outro")"
grep -qF "o banco $quoted já existe" "$work/saida" || falha "o caminho com espaço não foi dito entre aspas: $(cat "$work/saida")"

# ---- BANCO read as the program reads it: the table of the program's test ----
while IFS= read -r linha; do
  case "$linha" in "" | "#"*) continue ;; esac
  mkdir -p "$work/tabela"
  printf '[CONEXAO]\r\nBANCO=%s\r\n' "${linha%|*}" >"$work/tabela/rota.ini"
  lido="$(PROGRAM_DIR="$work/tabela" bash -c 'source "$1"; database_path' rota "$ROOT/scripts/rota-ini.sh")"
  esperado="${linha##*|}"
  esperado="${esperado/#<pasta>/$work/tabela/}"
  [ "$lido" = "$esperado" ] || falha "BANCO=${linha%|*}: lido [$lido], o programa lê [$esperado]"
done <"$ROOT/tests/fixtures/rota-banco.txt"
# Written the Windows way, in a folder with a blank: that database is upgraded.
mkdir -p "$work/barras/bin"
printf '[CONEXAO]\r\nSERVIDOR=LOCALHOST\r\nBANCO=%s\r\n' "${barras//\//\\}" >"$work/barras/bin/rota.ini"
bash "$ROOT/scripts/prepare-run" "$work/barras/bin" >"$work/saida" 2>&1 || falha "BANCO com barras invertidas: $(cat "$work/saida")"
mapfile -t lidos < <(em_cada "SELECT VERSAO FROM versao_banco;" "$outro" "$barras")
[ "${lidos[0]:-}" = "$atual" ] || falha "o banco de BANCO não foi atualizado: $(cat "$work/saida-outro")"
echo "prepare-run: o banco de BANCO é o atualizado, as senhas dadas ditas ignoradas"
[ "${lidos[1]:-}" = "$atual" ] || falha "o banco de BANCO com barras invertidas não foi atualizado: $(cat "$work/saida")"
[ ! -e "$work/barras/bin/DADOS/VANTORA.FDB" ] || falha "um banco de demonstração foi criado ao lado de BANCO"
echo "prepare-run: BANCO lido como o programa lê (barras invertidas), o banco dele atualizado"

# ---- paths told as upgrade-db tells them (as a shell pastes them) ------------
for caminho in "/srv/dados ção/BAR.FDB" /srv/dados/BAR.FDB "" "/srv/o bar d'Ana/BAR.FDB" '/srv/$HOME/*.FDB' \
  "/srv/a@b%c+d=e:f,g/BAR-1_2.FDB"; do
  nosso="$(LANG=C bash -c 'source "$1"; shell_quote "$2"' rota "$ROOT/scripts/rota-ini.sh" "$caminho")"
  python="$(python3 -c 'import shlex, sys; print(shlex.quote(sys.argv[1]), end="")' "$caminho")"
  [ "$nosso" = "$python" ] || falha "[$caminho] dito [$nosso]; upgrade-db diz [$python]"
  nosso="$(LANG=pt_BR.UTF-8 bash -c 'source "$1"; shell_quote "$2"' rota "$ROOT/scripts/rota-ini.sh" "$caminho")"
  [ "$nosso" = "$python" ] || falha "[$caminho] dito [$nosso] em pt_BR; upgrade-db diz [$python]"
done
echo "prepare-run: caminhos ditos como upgrade-db os diz"

# ---- SERVIDOR another computer: its database is upgraded there -------------
mkdir -p "$work/cliente/bin"
printf '[CONEXAO]\r\nSERVIDOR=192.0.2.10\r\nBANCO=/srv/pdv/VANTORA.FDB\r\nMODULO=CLIENTE\r\n' >"$work/cliente/bin/rota.ini"
PDV_MASTER_PASSWORD=outra-senha-123 bash "$ROOT/scripts/prepare-run" "$work/cliente/bin" 2>"$work/saida" ||
  falha "terminal cliente: $(cat "$work/saida")"
grep -qF "fica no terminal servidor 192.0.2.10" "$work/saida" || falha "terminal cliente: $(cat "$work/saida")"
grep -qF "só valem quando o banco é criado; o banco /srv/pdv/VANTORA.FDB é o do terminal servidor 192.0.2.10" \
  "$work/saida" || falha "terminal cliente: a senha dada não foi dita ignorada: $(cat "$work/saida")"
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
