#!/usr/bin/env bash
# The memory of the REST server measured from outside, on the real program:
#
#   bench/rest_memoria.sh PDV [SEQUENCIA...]
#
# Starts the program PDV (pdvsenha beside it) on its own Xvfb in a new program
# folder with a fresh demo database, 100 products with a photo of 100 KB
# each (a catalogue of 13.7 MB) and an open register, logs in as a cashier
# does, so the program starts its REST server, and drives the waiters'
# sequences of bench/rest_memoria.py against it (those named, in that order;
# all of them without names), reading the program's
# resident memory from /proc. Needs the test server of scripts/servidor-teste
# (make bench starts it). The screenshot of the logged-in program goes to
# rest-memoria/ beside PDV's folder.
set -euo pipefail

readonly PDV="$(realpath "$1")"
readonly PDVSENHA="$(dirname "$PDV")/pdvsenha"
readonly ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
readonly PRAZO=90
readonly FOTOS="$(dirname "$(dirname "$PDV")")/bench/rest-memoria"
# A port free now (other programs may be measured on this machine at once).
PORTA="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
readonly PORTA
# shellcheck source=tests/e2e/comum.sh
source "$ROOT/tests/e2e/comum.sh"
# shellcheck source=tests/e2e/programa.sh
source "$ROOT/tests/e2e/programa.sh"

inicia_trabalho pdv-rest-memoria
chmod 755 "$trabalho"  # the database server reads the database in it
inicia_tela
prepara_programa
escreve_rota_ini "$(printf '[RDW]\nPorta=%s\n' "$PORTA")"

# The catalogue's photos, and the register the login finds open.
for i in $(seq 0 99); do
  printf "insert into produtos (codigo, nome, venda, grupo, foto) values (%d, 'Foto %d', 1, 1, %s);\n" \
    $((1000 + i)) "$i" "cast(lpad('', 25600, 'a') as blob sub_type 0) || lpad('', 25600, 'b') || lpad('', 25600, 'c') || lpad('', 25600, 'd')"
done > "$trabalho/fotos.sql"
echo "insert into caixa (codigo, dataabertura, horaabertura, operador, sit) values (gen_id(gen_caixa, 1), current_date, current_time, 1, 'A');" >> "$trabalho/fotos.sql"
echo "commit;" >> "$trabalho/fotos.sql"
ISC_USER=SYSDBA ISC_PASSWORD="$SENHA_FB" isql-fb -q "127.0.0.1/$PORTA_FB:$banco" -i "$trabalho/fotos.sql"
confere "select count(*), sum(octet_length(foto)) from produtos where codigo >= 1000;" "100 10240000"

(
  cd "$pasta"
  export XDG_RUNTIME_DIR="$trabalho"
  exec ./pdv
) > "$trabalho/pdv.log" 2>&1 &
form_pid=$!

# The login; the register is open, so the REST server starts.
janela_login() { xdotool search --onlyvisible --name '^Acesso ao Sistema' | head -n1 | grep .; }
ate "a janela de acesso não apareceu" janela_login
w="$(janela_login)"
ativa "$w"
xdotool mousemove --window "$w" 380 191 click 1  # Usuário
digita admin
tecla Return
digita 1234
tecla Return
tecla Return  # Acessar
porta_aberta() { bash -c "exec 3<> /dev/tcp/127.0.0.1/$PORTA"; }
ate "o servidor REST não abriu a porta $PORTA" porta_aberta
foto programa

# The pair the server generated at its start is read from rota.ini by the script.
PDV_ROTA="$pasta/rota.ini" python3 "$ROOT/bench/rest_memoria.py" "$form_pid" "$PORTA" "${@:2}"
