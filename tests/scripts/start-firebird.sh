#!/usr/bin/env bash
# scripts/start-firebird run from each mode to each other mode against a
# private Firebird server of this test (its own configuration, security
# database, pid and lock folders and port, on loopback addresses), never the
# machine's own server: after each run exactly one server runs, on the
# address asked, with the password and the WireCrypt asked; a failure ends
# the script with a non-zero exit and no success message. The start step of
# `make run` keeps a server opened to the network as it is. The password the
# server is given is kept where only root reads it (beside its configuration
# and in the terminal's rota.ini), never the program's default, which the
# server refuses to anyone (a plain user too) as it refuses no password.
# Opened to the network, the script keeps its TCP settings in a file of
# their own and applies them; back to local, the values from before return
# and the file goes. The test runs in a network namespace of its own, whose
# TCP settings are its own: the machine's are never touched.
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
if [ -z "${PDV_TESTE_REDE_PROPRIA:-}" ]; then
  if ! unshare --net true 2>/dev/null; then
    echo "Teste pulado: precisa de um namespace de rede próprio."
    exit "$SKIP"
  fi
  exec env PDV_TESTE_REDE_PROPRIA=1 unshare --net -- bash "$0" "$@"
fi
ip link set lo up

# In memory where there is a tmpfs: the security database is written with
# forced writes at every password set, seconds each on a loaded disk.
shm=/tmp
[ -w /dev/shm ] && shm=/dev/shm
work="$(mktemp -d "$shm/pdv-start-firebird-XXXXXX")"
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

# The namespace's TCP settings before any run (its kernel's defaults).
declare -A tcp_before=()
for key in tcp_keepalive_time tcp_keepalive_intvl tcp_keepalive_probes tcp_retries2; do
  tcp_before[$key]="$(cat "/proc/sys/net/ipv4/$key")"
done
readonly SYSCTL_FILE="$work/sysctl.d/60-pdv-firebird.conf"

export PDV_FB_SYSCTL="$SYSCTL_FILE" PDV_FB_CONF="$fbroot/firebird.conf" PDV_FB_SECURITY_DB="$fbroot/security3.fdb" PDV_FB_RUN="$work/run" \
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

# shellcheck source=tests/scripts/verificacoes.sh
source "$(dirname "${BASH_SOURCE[0]}")/verificacoes.sh"

# Logs in as SYSDBA through the services manager; $3: the client's own
# firebird.conf folder (the server's by default, so WireCrypt as the server's).
login() {
  ISC_USER=SYSDBA ISC_PASSWORD="$2" FIREBIRD="${3:-$fbroot}" \
    fbsvcmgr "$1/$PORT:service_mgr" -info_server_version >/dev/null 2>&1
}
refused() { ! login "$@"; }
not_answering() { ! answers "$1"; }
one_server() {
  local servers
  servers="$(private_pids /usr/sbin/firebird)"
  [ -n "$servers" ] && [ "$servers" = "${servers%%$'\n'*}" ]
}
wirecrypt() { grep -Eq "^[[:space:]]*WireCrypt[[:space:]]*=[[:space:]]*$1[[:space:]]*$" "$fbroot/firebird.conf"; }
# Local: WireCrypt = Enabled, or left at Firebird's default (Enabled).
wirecrypt_local() { wirecrypt Enabled || ! grep -Eq "^[[:space:]]*WireCrypt[[:space:]]*=" "$fbroot/firebird.conf"; }
# Looked for by the shell itself: there are many checks.
contains() { [[ "$1" == *"$2"* ]]; }
lacks() { ! contains "$@"; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
# The server asked by a plain user: with the program's default, and with no
# password at all (with the right one it lets the user in: the refusal is the
# password's).
refused_to_nobody() {
  as_nobody env ISC_USER=SYSDBA ISC_PASSWORD="$2" FIREBIRD="$fbroot" \
    fbsvcmgr "$1/$PORT:service_mgr" -info_server_version >/dev/null 2>&1 &&
    ! as_nobody env ISC_USER=SYSDBA ISC_PASSWORD=pondwrift FIREBIRD="$fbroot" \
      fbsvcmgr "$1/$PORT:service_mgr" -info_server_version >/dev/null 2>&1 &&
    ! as_nobody env -u ISC_PASSWORD -u ISC_USER FIREBIRD="$fbroot" \
      fbsvcmgr "$1/$PORT:service_mgr" -user SYSDBA -info_server_version >/dev/null 2>&1
}
# The password kept beside the server's configuration, and SENHA of the
# terminal's rota.ini as the program reads it.
kept() { cat "$fbroot/pdv-senha-sysdba"; }
rota_senha() { PROGRAM_DIR="$work/bin" bash -c 'source "$1"; rota_value SENHA' rota "$ROOT/scripts/rota-ini.sh"; }
root_only() { [ "$(stat -c '%U %a' "$1")" = "root 600" ] && ! as_nobody cat "$1" >/dev/null 2>&1; }
# Kept, in the terminal's rota.ini and taken by the server on $1: $2. It
# ends on a login taken, which clears the server's count of wrong passwords
# from this address: from the fourth in a row Firebird holds up its answers
# for seconds, and the cases after give wrong ones of their own.
kept_everywhere() {
  check "guardada só para o root" root_only "$fbroot/pdv-senha-sysdba"
  check "o arquivo guardado tem a senha" test "$(kept)" = "$2"
  check "o rota.ini só para o root" root_only "$work/bin/rota.ini"
  check "SENHA do rota.ini é a senha" test "$(rota_senha)" = "$2"
  check "a senha padrão e nenhuma senha recusadas a um usuário comum" refused_to_nobody "$1" "$2"
  check "a senha padrão recusada" refused "$1" pondwrift
  check "a senha guardada aceita" login "$1" "$2"
}

# A server of an earlier installation that takes the program's default, with
# firebird.conf as it is: started without the script.
old_server() {
  printf "create or alter user SYSDBA password 'pondwrift' using plugin Srp;\ncommit;\n" |
    FIREBIRD="$fbroot" FIREBIRD_LOCK="$work/lock" setpriv --reuid=firebird --regid=firebird --init-groups \
      isql-fb -q -user SYSDBA "$fbroot/security3.fdb" >/dev/null
  FIREBIRD="$fbroot" FIREBIRD_LOCK="$work/lock" setsid setpriv --reuid=firebird --regid=firebird --init-groups \
    /usr/sbin/fbguard -forever -pidfile "$work/run/firebird.pid" </dev/null >/dev/null 2>&1 &
  echo $! >"$work/run/fbguard.pid"
  # Its port first, looked at without a new process; then its login.
  local end=$((SECONDS + 60))
  until answers "$1" || [ "$SECONDS" -ge "$end" ]; do sleep 0.05; done
  for _ in $(seq 1 100); do login "$1" pondwrift && return; sleep 0.2; done
  echo "o servidor antigo não iniciou" >&2
  exit 1
}

# Standard input is no terminal (nothing typed: a password read from it is empty).
run() {
  out="$(bash "$SCRIPT" "$@" 2>&1 </dev/null)"
  status=$?
}

# The run with every process it starts traced: their arguments in $work/trace
# (only execve stops them, by seccomp: an engine start makes many calls).
# The server the script starts is traced too and stays: strace lets every
# process go once the script itself has ended (the filter stays with them, so
# that server could start no program after: none of these checks asks it to).
traced_run() {
  local tracer first=""
  : >"$work/trace"
  strace -f --seccomp-bpf -q -I 1 -s 65536 -e trace=execve -o "$work/trace" bash "$SCRIPT" "$@" >"$work/saida" 2>&1 <&0 &
  tracer=$!
  # The trace read by the shell itself, without a program started for each look.
  while kill -0 "$tracer" 2>/dev/null; do
    [ -n "$first" ] || read -r first _ <"$work/trace" || first=""
    [ -n "$first" ] && [[ $'\n'"$(<"$work/trace")" =~ $'\n'$first\ +\+\+\+\ exited\ with ]] && break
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

# The TCP settings of the network mode: in the file, with the values from
# before, and in force.
tcp_network() {
  local key value text
  text="$(cat "$SYSCTL_FILE" 2>/dev/null)"
  for key in tcp_keepalive_time=60 tcp_keepalive_intvl=10 tcp_keepalive_probes=5 tcp_retries2=8; do
    value="${key#*=}"
    key="${key%=*}"
    check "$1: $key = $value no arquivo" contains $'\n'"$text"$'\n' $'\n'"net.ipv4.$key = $value"$'\n'
    check "$1: o valor de antes de $key no arquivo" contains "$text" "# antes: net.ipv4.$key = ${tcp_before[$key]}"$'\n'
    check "$1: $key = $value em vigor" test "$(cat "/proc/sys/net/ipv4/$key")" = "$value"
  done
  check "$1: o arquivo legível por todos, só o root escreve" test "$(stat -c '%U %a' "$SYSCTL_FILE")" = "root 644"
}

# Local: no file, the values from before in force.
tcp_local() {
  local key
  check "$1: sem arquivo de ajustes de TCP" test ! -e "$SYSCTL_FILE"
  for key in "${!tcp_before[@]}"; do
    check "$1: $key como antes" test "$(cat "/proc/sys/net/ipv4/$key")" = "${tcp_before[$key]}"
  done
}

echo "== sem root"
out="$(setpriv --reuid=65534 --regid=65534 --clear-groups bash "$SCRIPT" 2>&1)"
status=$?
check "sem root: falha" test "$status" -ne 0
check "sem root: diz que precisa de root" contains "$out" "precisa ser executado como root"

echo "== local"
for bad in curta pondwrift; do
  PDV_FB_PASSWORD="$bad" run start
  check "senha local $bad: falha antes de iniciar" test "$status" -ne 0
  check "senha local $bad: nada responde" not_answering 127.0.0.1
done
check "senha padrão: diz por quê" contains "$out" "senha padrão do SYSDBA"
traced_run start </dev/null
check "start termina com sucesso" test "$status" -eq 0
local="$(kept)"
check "uma senha gerada para a instalação" test "${#local}" -ge 20
state 127.0.0.1 "$local"
kept_everywhere 127.0.0.1 "$local"
check "a senha gerada fora dos argumentos" lacks "$(<"$work/trace")" "$local"
check "a senha gerada não aparece" lacks "$out" "$local"
check "o rota.ini mantém o que tinha" test "$(cat "$work/bin/rota.ini")" = $'[CONEXAO]\r\nSENHA='"$local"$'\r\nSERVIDOR=LOCALHOST\r'
check "WireCrypt local" wirecrypt_local
check "diz o banco deste terminal" contains "$out" "Banco deste terminal: $work/bin/DADOS/VANTORA.FDB"
run start
check "de novo: já em execução" contains "$out" "já está em execução"
check "de novo: sucesso" test "$status" -eq 0
state 127.0.0.1 "$local"
check "de novo: a mesma senha guardada" test "$(kept)" = "$local"
tcp_local "local"

# No password of the script's environment lives on in the server it started.
server_env_clean() {
  local pid
  for pid in $(private_pids); do
    ! tr '\0' '\n' <"/proc/$pid/environ" | grep -qE '^(PDV_FB_PASSWORD|PDV_ADMIN_PASSWORD|PDV_MASTER_PASSWORD|ISC_PASSWORD)=' ||
      return 1
  done
  [ -n "$(private_pids)" ]
}

echo "== local -> rede 127.0.0.2"
PDV_FB_PASSWORD=Senha-Rede-1 PDV_ADMIN_PASSWORD=Admin-Do-Bar-1 PDV_MASTER_PASSWORD=Master-Do-Bar-1 run rede 127.0.0.2
check "rede termina com sucesso" test "$status" -eq 0
check "o servidor iniciado sem as senhas do ambiente" server_env_clean
state 127.0.0.2 Senha-Rede-1
check "a senha padrão é recusada" refused 127.0.0.2 pondwrift
check "WireCrypt exigido" wirecrypt Required
check "cliente sem criptografia recusado" refused 127.0.0.2 Senha-Rede-1 "$client"
check "BANCO que ainda não existe" contains "$out" "BANCO=$work/bin/DADOS/VANTORA.FDB   (este arquivo ainda não existe"
check "avisa do SERVIDOR deste terminal" contains "$out" "ponha SERVIDOR=127.0.0.2"
check "o bloco do rota.ini tem TERMINAL" contains "$out" "TERMINAL="
check "a senha não aparece" lacks "$out" Senha-Rede-1
kept_everywhere 127.0.0.2 Senha-Rede-1
tcp_network "rede"

echo "== rede 127.0.0.2 -> rede 127.0.0.3"
mkdir -p "$work/bin/DADOS" && touch "$work/bin/DADOS/BAR.FDB"
printf '[CONEXAO]\r\nSERVIDOR=127.0.0.3\r\nBANCO=%s\r\n' "$work/bin/DADOS/BAR.FDB" >"$work/bin/rota.ini"
PDV_FB_PASSWORD=Senha-Rede-1 run rede 127.0.0.3
check "muda de endereço com sucesso" test "$status" -eq 0
state 127.0.0.3 Senha-Rede-1
check "BANCO do rota.ini deste terminal" contains "$out" "BANCO=$work/bin/DADOS/BAR.FDB"
check "BANCO que existe: sem aviso" lacks "$out" "ainda não existe"
check "SERVIDOR confere: sem aviso" lacks "$out" "Atenção"
tcp_network "rede de novo"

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
kept_everywhere 127.0.0.3 Senha-Rede-3

echo "== senhas pela entrada padrão e pelo ambiente, fora dos argumentos de qualquer processo"
traced_run senha <<<"Senha-Entrada-6"
check "senha pela entrada padrão: sucesso" test "$status" -eq 0
state 127.0.0.3 Senha-Entrada-6
check "senha pela entrada padrão: fora dos argumentos" lacks "$(<"$work/trace")" Senha-Entrada-6
check "o rastro viu o isql-fb" contains "$(<"$work/trace")" isql-fb
check "o rastro viu o fbsvcmgr" contains "$(<"$work/trace")" fbsvcmgr
PDV_FB_PASSWORD=Senha-Rede-3 traced_run senha </dev/null
check "senha pelo ambiente: sucesso" test "$status" -eq 0
state 127.0.0.3 Senha-Rede-3
check "senha pelo ambiente: fora dos argumentos" lacks "$(<"$work/trace")" Senha-Rede-3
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
printf '[CONEXAO]\r\nSERVIDOR=127.0.0.3\r\nSENHA=Outra-De-Antes\r\nBANCO=%s\r\n' "$work/bin/DADOS/BAR.FDB" \
  >"$work/bin/rota.ini"
make_run
check "make run: sucesso" test "$status" -eq 0
check "make run: diz que manteve" contains "$out" "mantido como está"
state 127.0.0.3 Senha-Rede-3
check "make run: continua exigindo criptografia" wirecrypt Required
check "make run: a SENHA deste terminal é a guardada" test "$(rota_senha)" = Senha-Rede-3
kept_everywhere 127.0.0.3 Senha-Rede-3
# A password set by hand, which this installation does not keep: told.
mv "$fbroot/pdv-senha-sysdba" "$work/guardada"
printf '[CONEXAO]\r\nSERVIDOR=127.0.0.3\r\nSENHA=Outra-De-Antes\r\n' >"$work/bin/rota.ini"
make_run
check "make run sem senha guardada: sucesso" test "$status" -eq 0
check "make run sem senha guardada: avisa que a SENHA deste terminal não serve" contains "$out" "não aceita a SENHA"
mv "$work/guardada" "$fbroot/pdv-senha-sysdba"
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
tcp_network "make run parado"
# A server opened to the network by an earlier version: no file, the
# system's values.
rm "$SYSCTL_FILE"
for key in "${!tcp_before[@]}"; do echo "${tcp_before[$key]}" >"/proc/sys/net/ipv4/$key"; done
make_run
tcp_network "make run num servidor aberto à rede sem o arquivo (de uma versão anterior)"

echo "== rede -> local"
printf '[CONEXAO]\r\nSERVIDOR=LOCALHOST\r\n' >"$work/bin/rota.ini"
run start
check "volta ao local com sucesso" test "$status" -eq 0
check "volta ao local com a senha guardada" test "$(kept)" = Senha-Rede-3
state 127.0.0.1 Senha-Rede-3
kept_everywhere 127.0.0.1 Senha-Rede-3
check "WireCrypt local de volta" wirecrypt Enabled
check "diz o que restaurou" contains "$out" "Modo local"
tcp_local "de volta ao local"
check "diz que os ajustes de TCP foram desfeitos" contains "$out" "Ajustes de TCP do modo rede desfeitos"
check "a senha não aparece" lacks "$out" Senha-Rede-3

echo "== SENHA posta no rota.ini como o programa a lê, o resto do arquivo como estava"
# rota.ini before | after (\r and \n as printf writes them); <S> is the password.
while IFS='|' read -r antes depois; do
  rm -f "$work/bin/rota.ini"
  [ "$antes" = "(nenhum)" ] || printf "$antes" >"$work/bin/rota.ini"
  run start
  esperado="$(printf "${depois//<S>/Senha-Rede-3}")"
  check "rota.ini [$antes]: sucesso" test "$status" -eq 0
  check "rota.ini [$antes]: vira [$depois]" test "$(cat "$work/bin/rota.ini")" = "$esperado"
  check "rota.ini [$antes]: só do root" root_only "$work/bin/rota.ini"
done <<'CASOS'
(nenhum)|[CONEXAO]\r\nSENHA=<S>\r\n
[conexao]\r\n servidor = localhost\r\nSenha = "pondwrift"\r\n|[conexao]\r\nSENHA=<S>\r\n servidor = localhost\r\n
[ESTILO]\nTEMA=Windows\n[CONEXAO]\nBANCO=/srv/BAR.FDB\nSENHA=velha\n[RDW]\nPorta=8082\n|[ESTILO]\nTEMA=Windows\n[CONEXAO]\nSENHA=<S>\nBANCO=/srv/BAR.FDB\n[RDW]\nPorta=8082\n
[ESTILO]\r\nTEMA=Windows|[ESTILO]\r\nTEMA=Windows\r\n[CONEXAO]\r\nSENHA=<S>\r\n
[CONEXAO]\r\nSENHA=<S>\r\nTERMINAL=2\r\n|[CONEXAO]\r\nSENHA=<S>\r\nTERMINAL=2\r\n
CASOS
# A link another user planted at rota.ini is replaced, not written through;
# a link of root's (a rota.ini kept elsewhere) stays a link at `make run`,
# the file it leads to written (root's alone); a 0666 rota.ini becomes
# root's alone.
printf 'de outro\n' >"$work/alvo"
ln -sf "$work/alvo" "$work/bin/rota.ini"
chown -h nobody "$work/bin/rota.ini"
run start
check "link de outro usuário no lugar do rota.ini: o alvo intacto" test "$(cat "$work/alvo")" = "de outro"
check "link de outro usuário no lugar do rota.ini: trocado por um arquivo" test ! -L "$work/bin/rota.ini"
check "link de outro usuário no lugar do rota.ini: com a senha" test "$(rota_senha)" = Senha-Rede-3
mkdir -p "$work/guardado"
printf '[CONEXAO]\r\nSERVIDOR=LOCALHOST\r\n' >"$work/guardado/rota.ini"
chmod 644 "$work/guardado/rota.ini"
ln -sfn ../guardado/rota.ini "$work/bin/rota.ini"
make_run
check "link do root: make run com sucesso" test "$status" -eq 0
check "link do root: continua um link" test -L "$work/bin/rota.ini"
check "link do root: para o mesmo arquivo" test "$(readlink "$work/bin/rota.ini")" = ../guardado/rota.ini
check "link do root: o arquivo tem a senha" test "$(rota_senha)" = Senha-Rede-3
check "link do root: o arquivo só do root" root_only "$work/guardado/rota.ini"
rm -f "$work/bin/rota.ini"
printf '[CONEXAO]\r\n' >"$work/bin/rota.ini"
chmod 666 "$work/bin/rota.ini"
run start
check "rota.ini 0666: só do root" root_only "$work/bin/rota.ini"
# A client terminal's SERVIDOR and SENHA are of another terminal's server.
printf '[CONEXAO]\r\nSERVIDOR=192.168.0.10\r\nSENHA=Senha-Do-Bar\r\nMODULO=Cliente\r\n' >"$work/bin/rota.ini"
run start
check "terminal cliente: sem aviso" lacks "$out" "Atenção"
check "terminal cliente: SENHA do servidor dele" test "$(rota_senha)" = Senha-Do-Bar
printf '[CONEXAO]\r\nSERVIDOR=LOCALHOST\r\n' >"$work/bin/rota.ini"
make_run
check "make run no modo local: sucesso" test "$status" -eq 0
state 127.0.0.1 Senha-Rede-3

echo "== senha, no modo local"
# Quotes at both ends: the program takes one pair off, so others go around.
PDV_FB_PASSWORD="'Outra-Local-1'" run senha
check "troca de senha local com sucesso" test "$status" -eq 0
state 127.0.0.1 "'Outra-Local-1'"
kept_everywhere 127.0.0.1 "'Outra-Local-1'"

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
check "depois da falha, com a senha guardada antes" test "$(kept)" = Senha-Rede-4
state 127.0.0.1 Senha-Rede-4

echo "== o servidor para durante a verificação da senha"
# fbsvcmgr stands in for the check: the guard, then the server are killed
# just before it asks (by the pid files the script and the guard write).
run stop
mkdir -p "$work/parada"
cat >"$work/parada/fbsvcmgr" <<PARADA
#!/bin/bash
for f in "$work/run/fbguard.pid" "$work/run/firebird.pid"; do kill -KILL "\$(cat "\$f" 2>/dev/null)" 2>/dev/null; done
exec $(command -v fbsvcmgr) "\$@"
PARADA
chmod 755 "$work/parada/fbsvcmgr"
PATH="$work/parada:$PATH" run start
check "parado na verificação: falha" test "$status" -ne 0
check "parado na verificação: diz que parou" contains "$out" "parou logo depois de iniciar"
check "parado na verificação: não culpa a senha" lacks "$out" "não aceitou a senha"
run start
check "depois de parado, o local volta" test "$status" -eq 0
state 127.0.0.1 Senha-Rede-4

echo "== make run num servidor de antes, com a senha padrão"
# Local: an installation of before, no password kept, rota.ini without SENHA
# (the program's default).
run stop
rm -f "$fbroot/pdv-senha-sysdba"
printf '[CONEXAO]\r\nSERVIDOR=LOCALHOST\r\n' >"$work/bin/rota.ini"
old_server 127.0.0.1
make_run
check "local de antes: sucesso" test "$status" -eq 0
check "local de antes: diz que a senha era a padrão" contains "$out" "era a padrão"
local="$(kept)"
check "local de antes: uma senha gerada" test "${#local}" -ge 20
state 127.0.0.1 "$local"
kept_everywhere 127.0.0.1 "$local"
# Opened to the network, its rota.ini with the default written in it: the
# client terminals are told what to put in theirs.
run stop
rm -f "$fbroot/pdv-senha-sysdba"
sed -i -E 's/^RemoteBindAddress.*/RemoteBindAddress = 127.0.0.2/; s/^WireCrypt.*/WireCrypt = Required/' \
  "$fbroot/firebird.conf"
printf '[CONEXAO]\r\nSERVIDOR=127.0.0.2\r\nSENHA=pondwrift\r\n' >"$work/bin/rota.ini"
old_server 127.0.0.2
make_run
check "rede de antes: sucesso" test "$status" -eq 0
check "rede de antes: diz o que fazer em cada terminal cliente" contains "$out" "Em cada terminal cliente"
check "rede de antes: diz onde ler a senha" contains "$out" "sudo cat $fbroot/pdv-senha-sysdba"
rede="$(kept)"
check "rede de antes: uma senha gerada" test "${#rede}" -ge 20
check "rede de antes: outra que a local" test "$rede" != "$local"
check "rede de antes: a senha não aparece" lacks "$out" "$rede"
state 127.0.0.2 "$rede"
kept_everywhere 127.0.0.2 "$rede"
check "rede de antes: continua exigindo criptografia" wirecrypt Required

if [ "$failures" -ne 0 ]; then
  echo "$failures verificação(ões) falharam" >&2
  exit 1
fi
echo "todas as verificações passaram"
