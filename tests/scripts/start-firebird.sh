#!/usr/bin/env bash
# scripts/start-firebird run from each mode to each other mode against a
# private Firebird server of this test (its own configuration, security
# database, pid and lock folders and port, on loopback addresses), never the
# machine's own server: after each run exactly one server runs, on the
# address asked, with the password and the WireCrypt asked; a failure ends
# the script with a non-zero exit and no success message. The start step of
# `make run` keeps a server opened to the network as it is.
set -uo pipefail

readonly ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
readonly SCRIPT="$ROOT/scripts/start-firebird"
readonly INSTALL=/usr/lib/x86_64-linux-gnu/firebird/3.0
readonly SECURITY=/var/lib/firebird/3.0/system/security3.fdb
readonly SKIP=77

if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/fbguard ] || [ ! -f "$SECURITY" ] || ! command -v fbsvcmgr >/dev/null; then
  echo "Teste pulado: precisa de root e do servidor Firebird 3 instalado."
  exit "$SKIP"
fi

work="$(mktemp -d /tmp/pdv-start-firebird-XXXXXX)"
chmod 755 "$work"
fbroot="$work/fb"
client="$work/cliente"
squatter=""

# A Firebird root of its own (as tests/support/ServidorFirebirdRede makes one).
make_root() {
  local dir="$1"
  mkdir -p "$dir/intl"
  for item in plugins lib UDF firebird.msg plugins.conf fbtrace.conf; do ln -s "$INSTALL/$item" "$dir/$item"; done
  cp "$INSTALL/intl/libfbintl.so" "$dir/intl/"
  printf '\n' >"$dir/databases.conf"
}
make_root "$fbroot"
cp "$SECURITY" "$fbroot/security3.fdb"
# Its own security database from the start: the machine's one is never opened.
printf 'RemoteBindAddress = localhost\nSecurityDatabase = %s\n' "$fbroot/security3.fdb" >"$fbroot/firebird.conf"
make_root "$client"
printf 'WireCrypt = Disabled\n' >"$client/firebird.conf"
mkdir -p "$work/run" "$work/lock" "$work/bin"
printf '[CONEXAO]\r\nSERVIDOR=LOCALHOST\r\n' >"$work/bin/rota.ini"
chown -R firebird:firebird "$fbroot" "$work/run" "$work/lock"

answers() { (exec 3<>"/dev/tcp/$1/$PORT") 2>/dev/null; }

# Below the system's range of ephemeral ports, which the other tests'
# connections take at random while this one runs.
free_port() {
  local primeira
  primeira="$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)"
  [ "$primeira" -gt 21000 ] 2>/dev/null || primeira=32768
  for _ in $(seq 1 200); do
    PORT=$((20000 + RANDOM % (primeira - 20000)))
    if ! answers 127.0.0.1 && ! answers 127.0.0.2 && ! answers 127.0.0.3; then return; fi
  done
  echo "nenhuma porta livre" >&2
  exit 1
}
free_port

export PDV_FB_CONF="$fbroot/firebird.conf" PDV_FB_SECURITY_DB="$fbroot/security3.fdb" PDV_FB_RUN="$work/run" \
  PDV_FB_LOCK="$work/lock" PDV_FB_PORT="$PORT" PDV_FB_SERVICE="" PDV_BIN="$work/bin"
unset PDV_FB_PASSWORD

# The private server's processes (those whose FIREBIRD is its root); only
# those of program $1 when given.
private_pids() {
  local d comm variable
  # Everything read without a new process: there are many processes.
  for d in /proc/[0-9]*; do
    read -r comm 2>/dev/null <"$d/comm" || continue
    [ "$comm" = fbguard ] || [ "$comm" = firebird ] || continue
    if [ -n "${1:-}" ]; then
      [ "$d/exe" -ef "$1" ] || continue
    else
      [ "$d/exe" -ef /usr/sbin/firebird ] || [ "$d/exe" -ef /usr/sbin/fbguard ] || continue
    fi
    while IFS= read -r -d '' variable; do
      [ "$variable" = "FIREBIRD=$fbroot" ] && echo "${d#/proc/}" && break
    done 2>/dev/null <"$d/environ"
  done
  return 0
}

cleanup() {
  [ -n "$squatter" ] && kill "$squatter" 2>/dev/null
  bash "$SCRIPT" stop >/dev/null 2>&1
  for pid in $(private_pids); do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
  local what="$1"
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FALHOU: $what" >&2
    # What the last run of the script said, to tell why.
    [ -z "${out:-}" ] || sed 's/^/    | /' <<<"$out" >&2
    failures=$((failures + 1))
  fi
}

# Logs in as SYSDBA through the services manager; $3: the client's own
# firebird.conf folder (the server's by default, so WireCrypt as the server's).
login() {
  ISC_USER=SYSDBA ISC_PASSWORD="$2" FIREBIRD="${3:-$fbroot}" \
    fbsvcmgr "$1/$PORT:service_mgr" -info_server_version >/dev/null 2>&1
}
refused() { ! login "$@"; }
not_answering() { ! answers "$1"; }
one_server() { [ "$(private_pids /usr/sbin/firebird | wc -l)" -eq 1 ]; }
wirecrypt() { grep -Eq "^[[:space:]]*WireCrypt[[:space:]]*=[[:space:]]*$1[[:space:]]*$" "$fbroot/firebird.conf"; }
# Local: WireCrypt = Enabled, or left at Firebird's default (Enabled).
wirecrypt_local() { wirecrypt Enabled || ! grep -Eq "^[[:space:]]*WireCrypt[[:space:]]*=" "$fbroot/firebird.conf"; }
contains() { grep -qF -- "$2" <<<"$1"; }
lacks() { ! grep -qF -- "$2" <<<"$1"; }

# Standard input is no terminal (nothing typed: a password read from it is empty).
run() {
  out="$(bash "$SCRIPT" "$@" 2>&1 </dev/null)"
  status=$?
}

# The run with every process it starts traced: their arguments in $work/trace.
# The server the script starts is traced too and stays: strace lets every
# process go once the script itself has ended.
traced_run() {
  local tracer first=""
  : >"$work/trace"
  strace -f -q -I 1 -s 65536 -e trace=execve -o "$work/trace" bash "$SCRIPT" "$@" >"$work/saida" 2>&1 <&0 &
  tracer=$!
  while kill -0 "$tracer" 2>/dev/null; do
    [ -n "$first" ] || first="$(head -n 1 "$work/trace" | cut -d ' ' -f 1)"
    [ -n "$first" ] && grep -Eq "^$first +\+\+\+ exited with" "$work/trace" && break
    sleep 0.1
  done
  kill "$tracer" 2>/dev/null
  wait "$tracer" 2>/dev/null
  status="$(sed -En "s/^$first +\+\+\+ exited with ([0-9]+) \+\+\+$/\1/p" "$work/trace")"
  status="${status:-1}"
  out="$(cat "$work/saida")"
}

# The server step of `make run`, through the Makefile itself.
make_run() {
  out="$(make -s -C "$ROOT" firebird 2>&1)"
  status=$?
}

# The state after a run: one server answering on $1 only and taking $2.
state() {
  local host="$1" password="$2" other
  check "um servidor só" one_server
  check "responde em $host" answers "$host"
  for other in 127.0.0.1 127.0.0.2 127.0.0.3; do
    [ "$other" = "$host" ] || check "não responde em $other" not_answering "$other"
  done
  check "aceita a senha em $host" login "$host" "$password"
}

echo "== sem root"
out="$(setpriv --reuid=65534 --regid=65534 --clear-groups bash "$SCRIPT" 2>&1)"
status=$?
check "sem root: falha" test "$status" -ne 0
check "sem root: diz que precisa de root" contains "$out" "precisa ser executado como root"

echo "== local"
PDV_FB_PASSWORD=curta run start
check "senha local curta: falha antes de iniciar" test "$status" -ne 0
check "senha local curta: nada responde" not_answering 127.0.0.1
run start
check "start termina com sucesso" test "$status" -eq 0
state 127.0.0.1 pondwrift
check "WireCrypt local" wirecrypt_local
check "diz o banco deste terminal" contains "$out" "Banco deste terminal: $work/bin/DADOS/VANTORA.FDB"
run start
check "de novo: já em execução" contains "$out" "já está em execução"
check "de novo: sucesso" test "$status" -eq 0
state 127.0.0.1 pondwrift

echo "== local -> rede 127.0.0.2"
PDV_FB_PASSWORD=Senha-Rede-1 run rede 127.0.0.2
check "rede termina com sucesso" test "$status" -eq 0
state 127.0.0.2 Senha-Rede-1
check "a senha padrão é recusada" refused 127.0.0.2 pondwrift
check "WireCrypt exigido" wirecrypt Required
check "cliente sem criptografia recusado" refused 127.0.0.2 Senha-Rede-1 "$client"
check "BANCO que ainda não existe" contains "$out" "BANCO=$work/bin/DADOS/VANTORA.FDB   (este arquivo ainda não existe"
check "avisa do SERVIDOR deste terminal" contains "$out" "ponha SERVIDOR=127.0.0.2"
check "o bloco do rota.ini tem TERMINAL" contains "$out" "TERMINAL="
check "a senha não aparece" lacks "$out" Senha-Rede-1

echo "== rede 127.0.0.2 -> rede 127.0.0.3"
mkdir -p "$work/bin/DADOS" && touch "$work/bin/DADOS/BAR.FDB"
printf '[CONEXAO]\r\nSERVIDOR=127.0.0.3\r\nBANCO=%s\r\n' "$work/bin/DADOS/BAR.FDB" >"$work/bin/rota.ini"
PDV_FB_PASSWORD=Senha-Rede-1 run rede 127.0.0.3
check "muda de endereço com sucesso" test "$status" -eq 0
state 127.0.0.3 Senha-Rede-1
check "BANCO do rota.ini deste terminal" contains "$out" "BANCO=$work/bin/DADOS/BAR.FDB"
check "BANCO que existe: sem aviso" lacks "$out" "ainda não existe"
check "SERVIDOR confere: sem aviso" lacks "$out" "Atenção"

echo "== rede com outra senha"
PDV_FB_PASSWORD=Senha-Rede-2 run rede 127.0.0.3
check "nova senha com sucesso" test "$status" -eq 0
state 127.0.0.3 Senha-Rede-2
check "a senha antiga é recusada" refused 127.0.0.3 Senha-Rede-1

echo "== senha, no modo rede"
PDV_FB_PASSWORD=Senha-Rede-3 run senha
check "troca de senha com sucesso" test "$status" -eq 0
check "diz que as conexões caíram e o que fazer" contains "$out" "as conexões abertas dos terminais caíram"
state 127.0.0.3 Senha-Rede-3
check "continua exigindo criptografia" wirecrypt Required

echo "== senhas pela entrada padrão e pelo ambiente, fora dos argumentos de qualquer processo"
traced_run senha <<<"Senha-Entrada-6"
check "senha pela entrada padrão: sucesso" test "$status" -eq 0
state 127.0.0.3 Senha-Entrada-6
check "senha pela entrada padrão: fora dos argumentos" lacks "$(cat "$work/trace")" Senha-Entrada-6
check "o rastro viu o isql-fb" contains "$(cat "$work/trace")" isql-fb
check "o rastro viu o fbsvcmgr" contains "$(cat "$work/trace")" fbsvcmgr
PDV_FB_PASSWORD=Senha-Rede-3 traced_run senha </dev/null
check "senha pelo ambiente: sucesso" test "$status" -eq 0
state 127.0.0.3 Senha-Rede-3
check "senha pelo ambiente: fora dos argumentos" lacks "$(cat "$work/trace")" Senha-Rede-3
traced_run senha </dev/null
check "entrada padrão vazia: falha" test "$status" -ne 0
check "entrada padrão vazia: diz como dar a senha" contains "$out" "lida da primeira linha da entrada padrão"
check "entrada padrão vazia: nenhuma senha na mensagem" lacks "$out" "PDV_FB_PASSWORD='"
state 127.0.0.3 Senha-Rede-3
PDV_FB_PASSWORD=pondwrift run senha
check "senha padrão na rede: falha" test "$status" -ne 0
check "senha padrão na rede: sem sucesso" lacks "$out" "alterada"
PDV_FB_PASSWORD=curta run rede 127.0.0.3
check "senha curta: falha" test "$status" -ne 0
check "senha curta: sem sucesso" lacks "$out" "em execução"
state 127.0.0.3 Senha-Rede-3
# Refused before the server is touched: a password no client could send
# again, and an address the server cannot listen on.
for bad in 'Senha-Ação-9' '        ' ' Senha-Rede-9' 'Senha-Rede-9 ' 'Curta-1'; do
  PDV_FB_PASSWORD="$bad" run senha
  check "senha [$bad]: falha" test "$status" -ne 0
  check "senha [$bad]: diz por quê" contains "$out" "senha"
  check "senha [$bad]: sem sucesso" lacks "$out" "alterada"
done
for address in 999.1.1.1 198.51.100.7 rede.local; do
  PDV_FB_PASSWORD=Senha-Rede-3 run rede "$address"
  check "endereço $address: falha" test "$status" -ne 0
  check "endereço $address: diz que não é válido" contains "$out" "não é válido"
done
state 127.0.0.3 Senha-Rede-3

echo "== make run no servidor aberto à rede"
make_run
check "make run: sucesso" test "$status" -eq 0
check "make run: diz que manteve" contains "$out" "mantido como está"
state 127.0.0.3 Senha-Rede-3
check "make run: a senha padrão continua recusada" refused 127.0.0.3 pondwrift
check "make run: continua exigindo criptografia" wirecrypt Required
check "make run: avisa que a SENHA deste terminal não serve" contains "$out" "não aceita a SENHA"
# Stopped, as after a restart of a machine without systemd: started as it
# was configured.
run stop
printf '[CONEXAO]\r\nSERVIDOR=127.0.0.3\r\nSENHA=Senha-Rede-3\r\nBANCO=%s\r\n' "$work/bin/DADOS/BAR.FDB" \
  >"$work/bin/rota.ini"
make_run
check "make run parado: sucesso" test "$status" -eq 0
check "make run parado: iniciado como estava" contains "$out" "iniciado como estava configurado"
state 127.0.0.3 Senha-Rede-3
check "make run parado: a senha padrão continua recusada" refused 127.0.0.3 pondwrift
check "make run parado: continua exigindo criptografia" wirecrypt Required
check "make run parado: SENHA deste terminal aceita" lacks "$out" "Atenção"

echo "== rede -> local"
run start
check "volta ao local com sucesso" test "$status" -eq 0
state 127.0.0.1 pondwrift
check "WireCrypt local de volta" wirecrypt Enabled
check "diz o que restaurou" contains "$out" "Modo local"
check "avisa que a SENHA deste terminal é outra" contains "$out" "não é mais a senha do SYSDBA"
check "a senha antiga não aparece" lacks "$out" Senha-Rede-3
# SENHA read as the program reads it; a client terminal's SERVIDOR and SENHA
# are of another terminal's server.
printf '[conexao]\r\n servidor = localhost\r\nSenha = "pondwrift"\r\n' >"$work/bin/rota.ini"
run start
check "SENHA que confere: sem aviso" lacks "$out" "Atenção"
printf '[CONEXAO]\r\nSERVIDOR=192.168.0.10\r\nSENHA=Senha-Do-Bar\r\nMODULO=Cliente\r\n' >"$work/bin/rota.ini"
run start
check "terminal cliente: sem aviso" lacks "$out" "Atenção"
make_run
check "make run no modo local: sucesso" test "$status" -eq 0
state 127.0.0.1 pondwrift

echo "== senha, no modo local"
PDV_FB_PASSWORD=Outra-Local-1 run senha
check "troca de senha local com sucesso" test "$status" -eq 0
state 127.0.0.1 Outra-Local-1

echo "== local -> rede em todos os endereços"
PDV_FB_PASSWORD=Senha-Rede-4 run rede
check "rede sem endereço com sucesso" test "$status" -eq 0
check "um servidor só" one_server
for host in 127.0.0.1 127.0.0.2 127.0.0.3; do check "aceita a senha em $host" login "$host" Senha-Rede-4; done

echo "== falha: o endereço pedido está ocupado por outro programa"
run stop
python3 -c 'import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.2", int(sys.argv[1]))); s.listen(); time.sleep(300)' "$PORT" &
squatter=$!
for _ in $(seq 1 50); do answers 127.0.0.2 && break; sleep 0.1; done
PDV_FB_PASSWORD=Senha-Rede-5 run rede 127.0.0.2
check "termina com erro" test "$status" -ne 0
check "diz que o endereço está ocupado" contains "$out" "127.0.0.2:$PORT está ocupado por outro programa"
check "não diz que está em execução" lacks "$out" "Servidor Firebird em execução"
kill "$squatter" 2>/dev/null
wait "$squatter" 2>/dev/null
squatter=""
run start
check "depois da falha, o local volta" test "$status" -eq 0
state 127.0.0.1 pondwrift

if [ "$failures" -ne 0 ]; then
  echo "$failures verificação(ões) falharam" >&2
  exit 1
fi
echo "todas as verificações passaram"
