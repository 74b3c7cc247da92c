#!/usr/bin/env bash
# One shift at the bar, played on the real program with real input events.
#
#   tests/e2e/turno.sh PDV PDVSENHA PASTA_DAS_FOTOS AUTORIDADE_FISCAL
#
# Starts its own X server (Xvfb, 1366x768, on a free display) with a window
# manager, copies the program into a new program folder with a fresh demo
# database, and drives the real windows and the real Qt dialogs with xdotool:
# log in, open the register with a float typed on the keypad, sell by tile
# and by code into a tab, see the tab on the orders map, ask for the
# pre-closing bill, receive with two payment forms and change, queue this
# terminal's last receipt, close the
# register, see Qt's own print dialog in Portuguese, register a new dish in
# the back office's products form with its price, its tax profile and its
# CFOP, sell it on the quick sale and close the sale with an NFC-e that the
# fake tax authority (AUTORIDADE_FISCAL, tests/e2e/autoridade_fiscal.cpp,
# serving the program folder) authorises, end the program with SIGTERM. It
# checks the database rows, the closing report file, what the cashier
# printer printed and the authorised NFC-e's XML the program stored. Every
# step leaves a screenshot in PASTA_DAS_FOTOS; windows are awaited by their
# titles, never by sleeping. Needs the test server of scripts/servidor-teste
# (or, run by hand, this installation's server on 127.0.0.1).
set -euo pipefail

readonly PDV="$1" PDVSENHA="$2" FOTOS="$3" AUTORIDADE="$4"
readonly ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
readonly PRAZO=90  # seconds any one window may take to appear on a loaded machine
# The display and `ate`; the steps' own helpers below take the place of the
# back office's.
# shellcheck source=tests/e2e/comum.sh
source "$ROOT/tests/e2e/comum.sh"
# shellcheck source=tests/e2e/programa.sh
source "$ROOT/tests/e2e/programa.sh"

for ferramenta in Xvfb openbox xdotool scrot isql-fb xmllint; do
  command -v "$ferramenta" > /dev/null || { echo "falta $ferramenta: rode scripts/install-deps.sh" >&2; exit 1; }
done

trabalho="$(mktemp -d /tmp/pdv-turno.XXXXXX)"
chmod 755 "$trabalho"  # the database server reads the database in it
rm -rf "$FOTOS"
mkdir -p "$FOTOS"
xvfb_pid="" wm_pid="" form_pid="" autoridade_pid=""

encerra() {
  local rc=$?
  # The authority leaves on SIGTERM, taking its temporary folder with it.
  [[ -n "$autoridade_pid" ]] && kill -TERM "$autoridade_pid" 2> /dev/null || true
  for pid in "$form_pid" "$xq_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill -KILL "$pid" 2> /dev/null || true
  done
  wait 2> /dev/null || true
  cp "$trabalho"/*.log "$FOTOS"/ 2> /dev/null || true
  rm -rf "$trabalho"
  exit $rc
}
trap encerra EXIT

# ---- steps and screenshots ---------------------------------------------------

# A screenshot (comum.sh) waits for the first paint of the window last
# activated (ativa); the keys and clicks do not.
PINTURA_NA_FOTO=1

falha() {
  echo "FALHOU: $*" >&2
  foto falha || true
  xdotool search --onlyvisible --name . 2> /dev/null | while read -r w; do
    echo "  janela visível: $(xdotool getwindowname "$w" 2> /dev/null)" >&2
  done
  exit 1
}

# Until the window is that tall.
espera_altura() {
  local fim=$((SECONDS + PRAZO))
  until [[ $'\n'"$(xdotool getwindowgeometry --shell "$1" 2> /dev/null)"$'\n' == *$'\nHEIGHT='"$2"$'\n'* ]]; do
    ((SECONDS < fim)) || falha "a janela $(xdotool getwindowname "$1") não ficou com altura $2"
    pausa 0.1
  done
}


# A plain message box of the program (titled as the main window) and its text
# answered with OK.
responde_mensagem() {
  local w
  w="$(espera_janela '^PDV Vantora$' "$principal")"
  ativa "$w"
  foto "$1"
  tecla Return
  espera_sumir '^PDV Vantora$' "$principal"
}

# A Yes/No question (No is the default): Yes.
responde_sim() {
  local w
  w="$(espera_janela "$1")"
  ativa "$w"
  tecla Left
  foto "$2"
  tecla space
  espera_sumir "$1"
}

# A hurried double click on a Yes/No question's "Sim" ($3 = nao: on "Não"),
# as a double tap on a touch screen gives it: the first click answers and
# closes the question, the second press must reach nothing under it. The
# buttons sit centred at the question's foot, "Sim" then "Não".
duplo_na_pergunta() {
  local w dx=-41 WINDOW X Y WIDTH HEIGHT SCREEN
  w="$(espera_janela "$1")"
  ativa "$w"
  foto "$2"
  [[ "${3:-sim}" == nao ]] && dx=42
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove --window "$w" $((WIDTH / 2 + dx)) $((HEIGHT - 25)) click --repeat 2 --delay 80 1
  espera_sumir "$1"
}

# ---- the display -------------------------------------------------------------

inicia_tela

# ---- the program folder ------------------------------------------------------

prepara_programa
# A closed database is a plain file: a copy made before anything opens it is
# the second terminal's fresh demo database (banco_preso_na_partida), made
# once instead of twice.
cp "$banco" "$trabalho/demo.fdb"
# The orders map is refreshed by what the cashier does on it, never by its
# timer during the shift: a tick between another terminal's change and the
# click that meets it would show the change before the click (the timer's
# refresh is played by rede_padrao.sh).
escreve_rota_ini $'[GRIDMAPA]\nTEMPO=3600'

# The folder's fiscal installation (certificate store, service table sent to
# the fake tax authority, the NFC-e settings in the database), made before the
# program reads its settings; the authority serves until SIGTERM.
"$AUTORIDADE" "$pasta" > "$trabalho/autoridade.log" 2>&1 &
autoridade_pid=$!
fim=$((SECONDS + PRAZO))
until grep -qx pronto "$trabalho/autoridade.log"; do
  kill -0 "$autoridade_pid" 2> /dev/null || falha "a autoridade fiscal terminou: $(cat "$trabalho/autoridade.log")"
  ((SECONDS < fim)) || falha "a autoridade fiscal não ficou pronta em ${PRAZO}s"
  pausa 0.1
done

# Whether the process $1 has ended.
terminou() { ! kill -0 "$1" 2> /dev/null; }

# Starts the real program of the folder $1 on the display, its output in $2;
# its pid in form_pid.
inicia_pdv() {
  (
    cd "$1"
    unset QT_QPA_PLATFORM POS_UI_LOG POS_UI_ANSWERS POS_UI_INPUTS
    export XDG_RUNTIME_DIR="$trabalho"
    exec ./pdv
  ) > "$2" 2>&1 &
  form_pid=$!
}

# What a program killed while writing leaves: a first start killed by a file
# size limit as it writes rota.ini's defaults leaves its temporary there
# (named by the program, and noted beside it); the next start removes it.
# The technician's copies beside the files stay, even those named as earlier
# versions named their temporaries.
copias=(rota.ini.backup rota.ini.200526 rota.ini.Kx7Qp2 NFCe/NFe.xml.copia1
  NFCe/Eventos/35261211222333000181650010000000421000000427-nfe.xml.aB3dE5)
mkdir -p "$pasta/NFCe/Eventos"
for copia in "${copias[@]}"; do printf 'copia' > "$pasta/$copia"; done
# (Its output goes nowhere: written to a file, it would meet the limit first.)
(cd "$pasta" && ulimit -f 0 && QT_QPA_PLATFORM=offscreen exec timeout -s KILL "$PRAZO" ./pdv) > /dev/null 2>&1 || true
sobras=("$pasta"/.rota.ini~pdv-gravando~*)
[[ -f "${sobras[0]}" ]] || falha "o início cortado não deixou um temporário de rota.ini: $(ls -A "$pasta")"

inicia_pdv "$pasta" "$trabalho/pdv.log"

# ---- the shift -------------------------------------------------------------------

# The top-left corner of a window on the screen.
canto() {
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y"
}

# Login: the on-screen keyboard keeps the dialog on screen; Enter in each
# field moves on, Enter on "Acessar" logs in.
w="$(espera_janela '^Acesso ao Sistema')"
principal="$(espera_janela '^PDV Vantora$')"
for sobra in "${sobras[@]}"; do [[ ! -e "$sobra" ]] || falha "o temporário $sobra ficou depois do início"; done
for copia in "${copias[@]}"; do
  [[ "$(cat "$pasta/$copia")" == copia ]] || falha "o início apagou ou mudou $copia, que não é temporário do programa"
done
ativa "$w"
read -r x y < <(canto "$w")
clica $((x + 48)) $((y + 276))  # Teclado
espera_altura "$w" 535
foto login-teclado
read -r x y < <(canto "$w")
((y >= 0 && y + 535 <= 768)) || falha "o login com o teclado sai da tela (y = $y)"
tecla Return  # on the focused "Teclado": the keyboard goes away
espera_altura "$w" 300
clique --window "$w" 380 191  # Usuário
digita admin
tecla Return
digita 1234
tecla Return
foto login
tecla Return
espera_sumir '^Acesso ao Sistema'
responde_mensagem sem-caixa-aberto

# Opens the register with 100,00 typed on its keypad (1, 0, 0); the quick sale
# follows. $1 names the confirmation's screenshot, $2 (optional) a screenshot
# of the typed float before confirming; $3 = duplo answers with a double
# click on "Sim".
abre_caixa() {
  local w x y
  clica 1190 58
  w="$(espera_janela '^Abertura de Caixa')"
  ativa "$w"
  read -r x y < <(canto "$w")
  clica $((x + 90)) $((y + 370))
  clica $((x + 90)) $((y + 475))
  clica $((x + 90)) $((y + 475))
  [ -z "${2:-}" ] || foto "$2"
  clica $((x + 120)) $((y + 82))
  if [[ "${3:-}" == duplo ]]; then
    duplo_na_pergunta '^Caixa$' "$1"
  else
    responde_sim '^Caixa$' "$1"
  fi
  espera_sumir '^Abertura de Caixa'
}

# Answered with a double click: the quick sale's tile that comes up under
# "Sim" gets no press (the sale below holds only what is sold next).
abre_caixa confirma-abertura abertura duplo
espera_sumir '^Abertura de Caixa'
confere "select count(*), max(suprimento) from caixa where sit = 'A';" "1 100.00"
foto depois-do-duplo-clique-em-sim

# Quick sale into tab 1: the tile CAIPIRINHA, then product 3 by its code.
clica 120 118
tecla ctrl+a
digita 1
tecla Tab
clica 410 375
clica 905 148
digita 3
tecla Return
foto venda-rapida
clica 906 725  # (F12) Processar Pedido: the payment follows at once
w="$(espera_janela '^Recebimento')"
ativa "$w"
foto recebimento-da-venda
clica 1124 676  # Cancelar: the tab stays open
espera_sumir '^Recebimento'
responde_mensagem comanda-continua-aberta  # "A comanda 1 (…) continua aberta com…"
confere "select count(*), sum(quantidade) from pedidotemp where cliente = 1;" "2 2.000"

# The orders map shows the tab; its pre-closing bill.
clica 1073 58
clica 410 215  # the tab's tile
foto mapa
clica 1088 725  # Pré-Fechamento
foto pre-fechamento
confere "select count(*) from prefechamento where cliente = 1;" "1"
xdotool mousemove 1000 145 click --repeat 2 1  # a line's details
w="$(espera_janela '^Dados do Pedido')"
ativa "$w"
foto dados-do-pedido
tecla Escape
espera_sumir '^Dados do Pedido'

# A waiter's app opens tab 77 meanwhile (the map shows it once tab 1 is paid).
sql "insert into pedidotemp (cliente, produto, quantidade, pessoas) values (77, 3, 1, 1); commit;" > /dev/null

# Receiving: 20,00 by debit card, 20,00 cash, 7,00 change.
clica 906 725  # (F12) Receber Finalizar
w="$(espera_janela '^Recebimento')"
ativa "$w"
clica 507 126
w="$(espera_janela 'DÉBITO')"
ativa "$w"
digita 20
tecla Return
espera_sumir 'DÉBITO'
clica 293 256
w="$(espera_janela '^DINHEIRO')"
ativa "$w"
digita 20
tecla Return
espera_sumir '^DINHEIRO'
foto pagamentos
clica 1027 676  # Confirmar (F12)
# The debit card asks for the NFC-e: its data dialog. The cashier cancels it
# and the order stays without NFC-e.
w="$(espera_janela '^Dados para a NFCe')"
ativa "$w"
foto dados-nfce
tecla Escape
espera_sumir '^Dados para a NFCe'
espera_sumir '^Recebimento'
foto mapa-depois
confere "select count(*), sum(apagar), sum(pago), sum(troco) from pedido where cliente = 1;" "1 33.00 40.00 7.00"
confere "select count(*) from pedidotemp where cliente = 1;" "0"
confere "select count(*) from nfce;" "0"

# "Último Comprovante" queues this terminal's last order (terminal 1), not a
# later one closed on terminal 2 meanwhile.
sql "delete from prefechamento where tipo = 2;
     insert into pedido values (9001, current_date, current_time, 99, 5, 0, 0, 5, 5, 0, 1, 0, 0, 1);
     insert into pedido_terminal (pedido, terminal) values (9001, 2); commit;" > /dev/null
nosso="$(sql "select max(pedido) from pedido_terminal where terminal = 1;")"
[[ -n "$nosso" ]] || falha "o recebimento não registrou o terminal do pedido"
clica 1088 695  # Último Comprovante
foto ultimo-comprovante
confere "select pedido from prefechamento where tipo = 2;" "$nosso"
sql "delete from prefechamento where tipo = 2; delete from pedido where codigo = 9001; commit;" > /dev/null

# The map shows tab 77 now. "Reimprimir Selecionados" with no line selected
# says so; its line cancelled on another terminal after the map read it:
# "Cancelar Item" tells who cancelled it, asks no password and cancels
# nothing more.
impressoes="$(sql "select count(*) from impressao;")"
clica 1270 695  # Reimprimir Selecionados
w="$(espera_janela '^Aviso$')"
ativa "$w"
foto reimprimir-sem-selecao
tecla Return
espera_sumir '^Aviso$'
confere "select count(*) from impressao;" "$impressoes"
sql "delete from pedidotemp where cliente = 77; commit;" > /dev/null
clica 1270 725  # Cancelar Item
w="$(espera_janela '^Erro$')"
ativa "$w"
foto cancelar-item-cancelado-em-outro-terminal
tecla Return
espera_sumir '^Erro$'
if visivel '^Senha'; then falha "a senha foi pedida para um item que não existe mais"; fi
confere "select count(*) from pedidoscanc where cliente = 77;" "1"
foto mapa-sem-a-comanda-77

# The management menu fits the screen.
clica 1306 58
w="$(espera_janela '^Menu Gerencial')"
ativa "$w"
foto menu-gerencial
read -r x y < <(canto "$w")
((y >= 0 && y + $(xdotool getwindowgeometry --shell "$w" | awk -F= '/^HEIGHT=/{print $2}') <= 768)) ||
  falha "o menu gerencial sai da tela"
tecla Escape
espera_sumir '^Menu Gerencial'

# Closing: the report goes to the cashier printer (the demo's prints into a
# file beside the program) and to its file.
clica 1190 58
# The debit card's order went without its NFC-e (its data dialog cancelled
# above): the closing tells it first and asks whether to issue it now;
# Enter is "Não", and the closing goes on.
w="$(espera_janela '^Pedidos sem NFC-e$')"
ativa "$w"
foto pedido-sem-nfce
tecla Return
espera_sumir '^Pedidos sem NFC-e$'
responde_sim '^Fecha Caixa$' confirma-fechamento
responde_mensagem caixa-fechado
confere "select count(*) from caixa where sit = 'A';" "0"
confere "select count(*) from caixa where sit = 'F' and datafechamento is not null;" "1"

relatorio="$(ls "$pasta"/Caixas/Caixa_000001-*.txt 2> /dev/null | head -n1)"
[[ -n "$relatorio" ]] || falha "o relatório de fechamento não foi gravado"
texto="$(iconv -f WINDOWS-1252 -t UTF-8 "$relatorio" | tr -d '\r')"
for esperado in "Fechamento do Caixa [ 000001 ]" \
  "0003-LONG NECK                  =   1,00   12,00" \
  "0009-CAIPIRINHA                 =   1,00   18,00" \
  "(+) CARTÃO DE DÉBITO            =          20,00" \
  "(+) DINHEIRO                    =          13,00" \
  "(+) Suprimento                  =         100,00" \
  "(=) Total em Caixa              =         133,00"; do
  grep -qF -- "$esperado" <<< "$texto" || falha "o relatório não tem '$esperado'"
done
impresso="$pasta/impressora-caixa.txt"
[[ -s "$impresso" ]] || falha "o fechamento não foi impresso em $impresso"
grep -qaF "Fechamento do Caixa [ 000001 ]" "$impresso" || falha "a impressão não tem o fechamento"
foto fim-do-turno

# ---- a sale on the quick sale after the register closed -------------------------

# A new register opened (no float), a line typed on the quick sale, the
# register closed with the quick sale still on screen: processing the sale
# then is refused ("Abra o caixa!") and nothing is stored.
caixa_fechado_na_venda() {
  clica 1190 58
  local w x y
  w="$(espera_janela '^Abertura de Caixa')"
  ativa "$w"
  read -r x y < <(canto "$w")
  clica $((x + 120)) $((y + 82))
  responde_sim '^Caixa$' reabertura
  espera_sumir '^Abertura de Caixa'
  confere "select count(*) from caixa where sit = 'A';" "1"
  clica 905 148
  digita 3
  tecla Return
  foto venda-antes-de-fechar
  clica 1190 58
  responde_sim '^Fecha Caixa$' fecha-com-venda-na-tela
  responde_mensagem caixa-fechado-com-venda-na-tela
  confere "select count(*) from caixa where sit = 'A';" "0"
  clica 906 725  # (F12) Processar Pedido
  responde_mensagem venda-recusada-caixa-fechado
  confere "select count(*) from pedidotemp;" "0"
  confere "select count(*) from pedido;" "1"
  confere "select count(*) from pagcaixa where caixa <> 1;" "0"
}

caixa_fechado_na_venda

# ---- the register closed and reopened with the quick sale on screen ----------


# The register reopened twice with the quick sale on screen: the quick-sale
# button stays off and the orders map's and the dashboard's buttons answer.
reabre_com_venda_rapida() {
  local w
  abre_caixa reabertura
  confere "select count(*) from caixa where sit = 'A';" "1"
  clica 1190 58
  responde_sim '^Fecha Caixa$' fecha-com-venda-rapida
  responde_mensagem caixa-fechado-de-novo
  confere "select count(*) from caixa where sit = 'A';" "0"
  # A double click on "Sim" over the quick sale's tiles (f12_na_venda_rapida
  # then finds only its own line in the tab).
  abre_caixa reabertura-com-venda-rapida "" duplo
  foto botoes-apos-reabrir
  # "Mapa de Pedidos" answers: the map, with its "Ajuste da Tela". Twelve
  # tabs of different sums on it, three rows of four tiles, the last one
  # under the closing question's "Não".
  local tab
  for tab in {81..92}; do
    sql "insert into pedidotemp (cliente, produto, quantidade, pessoas) values ($tab, 9, $((tab - 80)), 1);
         commit;" > /dev/null
  done
  clica 1073 58
  # The closing (told the tabs still open) declined with a double click on
  # "Não": the tile under it
  # gets no press (the tab's lines on the right stay as they were, no window
  # opens), the register stays open.
  local linhas=820,108,537,445  # the lines of the tab chosen on the map
  espera_parada "$linhas"
  regiao "$linhas" "$trabalho/mapa-antes.png"
  clica 1190 58
  duplo_na_pergunta '^Fecha Caixa$' fecha-caixa-duplo-nao nao
  espera_parada "$linhas"
  regiao "$linhas" "$trabalho/mapa-depois.png"
  foto mapa-depois-do-duplo-clique
  cmp -s "$trabalho/mapa-antes.png" "$trabalho/mapa-depois.png" || falha "o duplo clique em Não escolheu uma comanda no mapa"
  confere "select count(*) from caixa where sit = 'A';" "1"
  sql "delete from pedidotemp where cliente between 81 and 92; commit;" > /dev/null
  clica 906 665  # Ajustes
  w="$(espera_janela '^Ajuste da Tela')"
  ativa "$w"
  foto ajuste-da-tela
  tecla Escape
  espera_sumir '^Ajuste da Tela'
  # "DashBoard" answers too: the open register's dashboard in the main
  # window. A line cancelled once it is drawn shows on its cancellations'
  # grid at the timer's next refresh, without an error.
  local grade=4,652,1358,92  # the cancellations' grid
  regiao "$grade" "$trabalho/antes.png"
  clica 601 58
  espera_mudar "$grade" "$trabalho/antes.png" "o DashBoard não apareceu"
  espera_parada "$grade"
  sql "insert into pedidoscanc (codigo, data, hora, cliente, garcon, produto, quantidade, punitario, ptotal, mesa,
         datacanc, horacanc, responsavel, caixa, terminal)
       select 9001, current_date, current_time, 5, 1, 3, 1, 12, 12, 0, current_date, current_time, 'ADMIN',
         max(codigo), 1 from caixa where sit = 'A';
       commit;" > /dev/null
  espera_mudar "$grade" "$trabalho/parada.png" "o DashBoard não mostrou o cancelamento novo"
  foto dashboard
  ! visivel '^Erro$' || falha "o DashBoard mostrou um erro"
  sql "delete from pedidoscanc where codigo = 9001; commit;" > /dev/null
}

# F12 on the quick sale processes the order: the tab's payment follows.
f12_na_venda_rapida() {
  local w
  clica 956 58  # Venda Rápida
  clica 905 148
  digita 3
  tecla Return
  tecla F12
  w="$(espera_janela '^Recebimento')"
  ativa "$w"
  foto f12-recebimento
  clica 1124 676  # Cancelar: the tab stays open
  espera_sumir '^Recebimento'
  responde_mensagem f12-comanda-continua-aberta
  confere "select count(*) from pedidotemp where produto = 3;" "1"
  confere "select count(*) from pedidotemp where produto <> 3 and cliente in
    (select cliente from pedidotemp where produto = 3);" "0"
}

# Paid in cash with 100,00 on the payment form on screen.
paga_em_dinheiro() {
  local w
  w="$(espera_janela '^Recebimento')"
  ativa "$w"
  foto "$1"
  clica 293 256  # DINHEIRO
  w="$(espera_janela '^DINHEIRO')"
  ativa "$w"
  digita 100
  tecla Return
  espera_sumir '^DINHEIRO'
  clica 1027 676  # Confirmar (F12)
  espera_sumir '^Recebimento'
}

# A walk-in customer (tab 0) leaves without paying: Esc on the payment form.
# The screen is empty again, and the cashier is told the bucket stays open
# on tab 0. The next customer's caipirinha goes to tab 0 too: before the
# payment asks, the cashier reads that it charges the bucket as well.
consumidor_sai_sem_pagar() {
  local w
  ativa "$principal"
  clica 956 58  # Venda Rápida
  clica 120 118
  tecla ctrl+a
  digita 0
  tecla Tab
  clica 905 148
  digita 10
  tecla Return
  foto consumidor-balde
  tecla F12
  w="$(espera_janela '^Recebimento')"
  ativa "$w"
  foto consumidor-recebimento
  tecla Escape
  espera_sumir '^Recebimento'
  responde_mensagem consumidor-comanda-0-continua-aberta
  confere "select count(*), sum(ptotal) from pedidotemp where cliente = 0;" "1 55.00"
  clica 905 148
  digita 9
  tecla Return
  foto proximo-consumidor
  tecla F12
  responde_mensagem proximo-consumidor-ja-tinha-itens
  paga_em_dinheiro proximo-consumidor-recebimento
  confere "select count(*) from pedidotemp where cliente = 0;" "0"
  confere "select count(*) from itenspedido where pedido = (select max(codigo) from pedido where cliente = 0);" "2"
}

# The caipirinha is on the list at 18,00 when the manager raises it to 20,00
# (the products form of another terminal). F12 stores nothing: the list and
# the tile show 20,00 and the cashier is told; F12 again charges 20,00.
preco_mudado_durante_a_venda() {
  clica 905 148
  digita 9
  tecla Return
  foto preco-antigo-na-lista
  sql "update produtos set venda = 20 where codigo = 9; commit;" > /dev/null
  tecla F12
  responde_mensagem preco-mudou
  foto preco-novo-na-lista
  confere "select count(*) from pedidotemp where cliente = 0;" "0"
  tecla F12
  paga_em_dinheiro recebimento-com-o-preco-novo
  confere "select punitario from itenspedido where produto = 9 and pedido = (select max(codigo) from pedido where cliente = 0);" "20.00"
  sql "update produtos set venda = 18 where codigo = 9; commit;" > /dev/null
}

# The manager raises the water's price from 4,00 to 4,50 in the products form
# of the management menu while the quick sale waits behind them: Gravar,
# Fechar, Esc on the menu, and the water's tile reads the new price; touched,
# it puts a 4,50 line on the list, which F12 sends and the payment charges.
preco_mudado_no_cadastro() {
  local menu produtos
  ativa "$principal"
  foto agua-antes-do-cadastro
  clica 1306 58
  menu="$(espera_janela '^Menu Gerencial')"
  ativa "$menu"
  clica 328 122  # Produtos
  produtos="$(espera_janela '^Produtos$')"
  ativa "$produtos"
  clica_na "$produtos" 561 191  # Valor da pesquisa (by name, the form's first option)
  digita "AGUA"
  tecla Return
  foto cadastro-agua-encontrada
  clica_na "$produtos" 49 82    # page "Cadastro"
  clica_na "$produtos" -97 135  # Alterar
  clica_na "$produtos" 703 274  # P. Venda
  tecla ctrl+a
  digita "4,50"
  tecla Tab
  foto cadastro-agua-preco-novo
  clica_na "$produtos" -97 95  # Gravar
  confere "select venda from produtos where codigo = 2;" "4.50"
  clica_na "$produtos" -60 37  # Fechar
  espera_sumir '^Produtos$'
  ativa "$menu"
  tecla Escape
  espera_sumir '^Menu Gerencial'
  ativa "$principal"
  foto agua-com-o-preco-novo
  clica 143 375  # the water's tile
  foto agua-na-lista
  tecla F12
  paga_em_dinheiro agua-recebimento
  confere "select punitario from itenspedido where produto = 2 and pedido = (select max(codigo) from pedido where cliente = 0);" "4.50"
}

# A tab number no client has: "A comanda 55 não existe…" on leaving the
# field, and the label beside it says so in place of CONSUMIDOR; 0 again
# for the steps that follow.
comanda_inexistente() {
  ativa "$principal"
  clica 120 118
  tecla ctrl+a
  digita 55
  tecla Tab
  responde_mensagem comanda-55-nao-existe
  foto comanda-55-rotulo
  clica 120 118
  tecla ctrl+a
  digita 0
  tecla Tab
}

# Until a pop-up menu of the program is on screen: a window of the program
# other than the ones given (pop-ups carry no title of their own).
espera_popup() {
  local fim=$((SECONDS + PRAZO)) w
  while ((SECONDS < fim)); do
    pergunta classe pdv
    for w in "${resposta[@]}"; do
      [[ " $* " != *" $w "* ]] && return 0
    done
    pausa 0.02
  done
  falha "o menu não abriu em ${PRAZO}s"
}

# Qt's own dialogs speak Portuguese: the A4 report of the first register,
# from the management menu's "Caixas", is previewed; the preview's printer
# button opens Qt's print dialog, titled "Imprimir" by Qt's pt_BR catalogue.
# The management menu's "Caixas" (the cash-register consultation) opened
# from the main window: the windows in `menu` and `caixas`.
abre_caixas() {
  ativa "$principal"
  clica 1306 58
  menu="$(espera_janela '^Menu Gerencial')"
  ativa "$menu"
  clique --window "$menu" 107 362  # Caixas
  caixas="$(espera_janela '^Caixas$')"
  ativa "$caixas"
}

# Both closed again with Escape.
fecha_caixas() {
  ativa "$caixas"
  tecla Escape
  espera_sumir '^Caixas$'
  ativa "$menu"
  tecla Escape
  espera_sumir '^Menu Gerencial'
}

# "Resumo dos Cancelamentos" of register 1 with a deleted sale of a product
# whose name takes the 60 characters a name may have: the deleted sale and
# its line show every column whole, the name not cut, no sideways scroll bar.
cancelamentos_inteiros() {
  local nome="REFRIGERANTE LATA COCA-COLA SEM ACUCAR 350ML GELADO COM GELO"
  sql "insert into produtos (codigo, nome, cupom, grupo, fornecedor, venda) values (99, '$nome', 'REFRI', 1, 1, 6);
       insert into vendaexcluida (codigo, pedido, caixa, dataexc, horaexc, usuario, responsavel, terminal, cliente,
         total, apagar, pago, troco) values (1, 900, 1, current_date, '21:30:00', 1, 'ADMIN', 1, 0, 12, 12, 20, 8);
       insert into vendaexcluida_itens (venda, produto, punitario, quantidade, ptotal, garcon) values (1, 99, 6, 2, 12, 0);
       commit;" > /dev/null
  abre_caixas
  clique --window "$caixas" 760 53  # Resumo dos Cancelamentos
  clique --window "$caixas" 60 330  # the deleted sale
  foto cancelamentos-colunas-inteiras
  fecha_caixas
}

dialogo_do_qt_em_portugues() {
  local w previa
  abre_caixas
  foto caixas
  clique --window "$caixas" 409 100  # Imprimir: its menu
  espera_popup "$principal" "$menu" "$caixas"
  clique --window "$caixas" 429 145  # Relatório A4 of the selected register
  previa="$(espera_janela '^Relatório do Caixa$')"
  ativa "$previa"
  clique --window "$previa" 637 17  # the preview's printer
  w="$(espera_janela '^Imprimir$')"
  ativa "$w"
  foto dialogo-imprimir-do-qt
  tecla Escape
  espera_sumir '^Imprimir$'
  ativa "$previa"
  tecla Escape
  espera_sumir '^Relatório do Caixa$'
  fecha_caixas
}

# ---- a dish registered in the back office, sold with its NFC-e ----------------

# The drop-down list at ($1, $2) opened (its screenshot named $5 unless
# empty) and its item at ($3, $4) chosen; the windows already on screen follow.
escolhe() {
  local x="$1" y="$2" ix="$3" iy="$4" nome="$5"
  shift 5
  clica "$x" "$y"
  espera_popup "$@"
  [[ -z "$nome" ]] || foto "$nome"
  clica "$ix" "$iy"
  espera_sem_popup "$@"
}

# The management menu's "Produtos": a new dish, its receipt name filled from
# its name, its group, supplier, kitchen printer and price; on its fiscal
# page the tax profile of meals taken with "Buscar Padrão" (NCM 21069090,
# CSOSN 102) and the CFOP of the house's own production picked in the CFOP
# lookup.
cadastra_produto() {
  local w menu produtos
  clica 1306 58
  menu="$(espera_janela '^Menu Gerencial')"
  ativa "$menu"
  clica 328 122  # Produtos
  produtos="$(espera_janela '^Produtos$')"
  ativa "$produtos"
  foto produtos
  clica_na "$produtos" -97 95  # Incluir
  clica 360 209   # Nome
  digita "ESCONDIDINHO DE CARNE SECA"
  clica 542 167  # Cupom: the name's first 15 letters on entering
  escolhe 220 251 174 311 "" "$principal" "$menu" "$produtos"  # Grupo: PRATOS
  escolhe 478 251 460 283 produto-fornecedores "$principal" "$menu" "$produtos"  # Fornecedor: DISTRIBUIDORA DEMONSTRAÇÃO LTDA
  escolhe 674 251 660 283 "" "$principal" "$menu" "$produtos"  # Impressora: COZINHA
  clica 674 293  # P. Venda
  tecla ctrl+a
  digita "32,50"
  tecla Tab
  foto produto-dados-cadastrais
  clica 325 122  # .:: Dados Fiscais ::.
  clica 155 153  # Buscar Padrão
  w="$(espera_janela '^Pesquisa Base Fiscal Padrão')"
  ativa "$w"
  digita "REFEI"
  tecla Return
  foto produto-perfil-fiscal
  clica 1042 139  # Selecionar
  espera_sumir '^Pesquisa Base Fiscal Padrão'
  ativa "$produtos"
  clica_na "$produtos" -238 214  # the CFOP's "..." (the field grows with the form)
  w="$(espera_janela '^Pesquisa CFOP')"
  ativa "$w"
  clica 606 139
  digita "PRODU"
  tecla Return
  foto produto-cfop
  clica 1042 139  # Selecionar
  espera_sumir '^Pesquisa CFOP'
  ativa "$produtos"
  foto produto-dados-fiscais
  clica_na "$produtos" -97 95  # Gravar
  confere "select codigo, cupom, grupo, fornecedor, impressora, venda, ncm, cfop, csosn, ipfederal
           from produtos where nome = 'ESCONDIDINHO DE CARNE SECA';" \
    "11 ESCONDIDINHO DE 4 1 2 32.50 21069090 5101 102 12.00"
  foto produto-gravado
  clica_na "$produtos" -60 37  # Fechar
  espera_sumir '^Produtos$'
  ativa "$menu"
  tecla Escape
  espera_sumir '^Menu Gerencial'
}

# The dish on the quick sale's tiles of its group, sold by its code into tab
# 2 and received in cash with the NFC-e box ticked; the buyer's CPF and name
# in the NFC-e data dialog; the authority authorises the NFC-e.
vende_com_nfce() {
  local w
  clica 956 58  # Venda Rápida
  clica 120 118
  tecla ctrl+a
  digita 2
  tecla Tab
  clica 611 159  # the group PRATOS: the new dish's tile with its price
  foto venda-grupo-do-produto-novo
  clica 905 148
  digita 11
  tecla Return
  foto venda-do-produto-novo
  clica 906 725  # (F12) Processar Pedido
  w="$(espera_janela '^Recebimento')"
  ativa "$w"
  clica 293 256  # DINHEIRO
  w="$(espera_janela '^DINHEIRO')"
  ativa "$w"
  digita 40
  tecla Return
  espera_sumir '^DINHEIRO'
  clica 845 649  # NFCe
  foto recebimento-com-nfce
  clica 1027 676  # Confirmar (F12)
  w="$(espera_janela '^Dados para a NFCe')"
  ativa "$w"
  digita 12345678909
  tecla Return
  digita "MARIA DA SILVA"
  foto dados-nfce-preenchidos
  clica 676 397  # Confirmar
  espera_sumir '^Dados para a NFCe'
  espera_sumir '^Recebimento'
  foto venda-com-nfce
  confere "select count(*), sum(apagar), sum(pago), sum(troco) from pedido where cliente = 2;" "1 35.75 40.00 4.25"
}

# The text an XPath finds in the XML file $1, read without its namespace.
no_xml() { sed 's/ xmlns="[^"]*"//g' "$1" | xmllint --xpath "string($2)" -; }

# The NFC-e of tab 2's order: authorised in the database, its XML stored in
# the program folder with the authority's protocol, the dish's item carrying
# the NCM and CFOP of its registration; the receipt queued for printing.
confere_nfce() {
  local xml chave prot caminho obtido w menu status=0
  confere "select n.status, n.numero, n.ambiente from nfce n join pedido p on p.codigo = n.pedido where p.cliente = 2;" \
    "A 1 2"
  read -r chave prot xml < <(sql "select chave, protocolo, xml from nfce where numero = 1;")
  [[ "$xml" == "$pasta/NFCe/$chave-nfe.xml" ]] || falha "o XML da NFC-e foi gravado em '$xml'"
  [[ -s "$xml" ]] || falha "o XML da NFC-e não existe: $xml"
  local -rA esperado=(
    ["//protNFe/infProt/cStat"]=100
    ["//protNFe/infProt/chNFe"]="$chave"
    ["//protNFe/infProt/nProt"]="$prot"
    ["//det[prod/cProd='11']/prod/NCM"]=21069090
    ["//det[prod/cProd='11']/prod/CFOP"]=5101
    ["//det[prod/cProd='11']/prod/vProd"]=32.50
    ["//dest/CPF"]=12345678909
    ["//ICMSTot/vNF"]=35.75
  )
  for caminho in "${!esperado[@]}"; do
    obtido="$(no_xml "$xml" "$caminho")"
    [[ "$obtido" == "${esperado[$caminho]}" ]] ||
      falha "no XML da NFC-e, $caminho = '$obtido', esperado '${esperado[$caminho]}'"
  done
  confere "select count(*) from nfce_impressao where xml = '$xml';" "1"
  # The management menu's "NFCe" lists it (from the main window, once the
  # payment's windows have given it the focus back).
  ativa "$principal"
  clica 1306 58
  menu="$(espera_janela '^Menu Gerencial')"
  ativa "$menu"
  clica 860 452  # NFCe
  w="$(espera_janela "^Pesquisa NFCe's")"
  ativa "$w"
  foto nfce-na-pesquisa
  tecla Escape
  espera_sumir "^Pesquisa NFCe's"
  ativa "$menu"
  tecla Escape
  espera_sumir '^Menu Gerencial'
  # The authority leaves cleanly, having authorised that key and answered
  # within its own schemas.
  kill -TERM "$autoridade_pid"
  wait "$autoridade_pid" || status=$?
  autoridade_pid=""
  ((status == 0)) || falha "a autoridade fiscal terminou com $status: $(cat "$trabalho/autoridade.log")"
  grep -qx "autorizada $chave" "$trabalho/autoridade.log" || falha "a autoridade não autorizou $chave"
}

# Closing with the tab the F12 sale left open: the question says what "Sim"
# does to it; "Não" (the default) keeps the register open and the tab as it is.
fecha_com_comanda_aberta() {
  local w
  ativa "$principal"
  clica 1190 58  # Caixa
  w="$(espera_janela '^Fecha Caixa$')"
  ativa "$w"
  foto fecha-com-comanda-aberta
  tecla Return
  espera_sumir '^Fecha Caixa$'
  confere "select count(*) from caixa where sit = 'A';" "1"
  confere "select count(*) from pedidotemp where produto = 3;" "1"
}

# "Excluir Venda" of the cash-register consultation ("Caixas" in the
# management menu): a sale of the closed register 1 is refused ("Caixa já
# fechado!") and so is the sale of the open register that an authorised
# NFC-e names; both stay, and the closed register's total too.
exclui_venda_recusada() {
  local w
  # Refused: its error answered, the consultation still on screen.
  recusa() {
    clique --window "$caixas" 262 396  # Excluir Venda
    w="$(espera_janela '^Erro$')"
    ativa "$w"
    foto "$1"
    tecla Return
    espera_sumir '^Erro$'
    ativa "$caixas"
  }
  abre_caixas
  clique --window "$caixas" 451 53  # Resumo das Vendas: register 1's sale
  recusa excluir-venda-do-caixa-fechado  # "Caixa já fechado!"
  confere "select count(*), max(c.total) from pedido p join caixa c on c.codigo = p.caixa where c.codigo = 1;" "1 33.00"
  clique --window "$caixas" 60 53  # Consulta
  clique --window "$caixas" 60 234  # register 4, open
  clique --window "$caixas" 451 53  # Resumo das Vendas
  clique --window "$caixas" 76 197  # tab 2's order (after the water's), its NFC-e authorised
  foto vendas-do-caixa-aberto
  recusa excluir-venda-com-nfce-autorizada  # "… tem a NFC-e nº 1 autorizada. Cancele a NFC-e …"
  confere "select count(*) from pedido p join nfce n on n.pedido = p.codigo where n.status = 'A';" "1"
  fecha_caixas
}

reabre_com_venda_rapida
f12_na_venda_rapida
consumidor_sai_sem_pagar
preco_mudado_durante_a_venda
preco_mudado_no_cadastro
comanda_inexistente
dialogo_do_qt_em_portugues
cadastra_produto
vende_com_nfce
confere_nfce
exclui_venda_recusada
cancelamentos_inteiros
fecha_com_comanda_aberta

# SIGTERM ends the program cleanly, releasing its lock.
kill -TERM "$form_pid"
ate "o programa não terminou com SIGTERM" terminou "$form_pid"
status=0
wait "$form_pid" || status=$?
form_pid=""
((status == 0)) || falha "o programa terminou com o código $status"

# ---- a terminal with the wrong database password -----------------------------

# Another terminal's program folder whose rota.ini has a wrong SYSDBA
# password: the start-up error dialog names the database and, on a line of
# its own, the reason, without the password and without Firebird's English
# text; OK ends the program. The text is read from a scripted run of the same
# folder, the real dialog is seen and answered on screen.
senha_errada_do_banco() {
  local outra="$trabalho/senha-errada" errada="Errada-$RANDOM-x" texto w status=0
  mkdir -p "$outra"
  cp "$PDV" "$outra/pdv"
  printf '[CONEXAO]\nSERVIDOR=127.0.0.1\nPORTA=%s\nBANCO=%s\nSENHA=%s\n' "$PORTA_FB" "$banco" "$errada" > "$outra/rota.ini"
  (cd "$outra" && POS_UI_LOG="$outra/dialogos.log" QT_QPA_PLATFORM=offscreen ./pdv) > /dev/null 2>&1 || true
  texto="$(cat "$outra/dialogos.log" 2> /dev/null)"
  for esperado in "Error	Erro	Erro ao conectar o banco de dados, Verifique em configurações!\\rBanco Rejeitado : $banco\\r" \
    "Usuário ou senha recusados pelo servidor 127.0.0.1:$PORTA_FB."; do
    grep -qF -- "$esperado" <<< "$texto" || falha "o erro de conexão não tem '$esperado': $texto"
  done
  for proibido in "$errada" "Your user name and password" "Error while"; do
    if grep -qF -- "$proibido" <<< "$texto"; then falha "o erro de conexão mostra '$proibido'"; fi
  done
  inicia_pdv "$outra" "$trabalho/pdv-senha-errada.log"
  w="$(espera_janela '^Erro$')"
  ativa "$w"
  foto senha-errada-do-banco
  tecla Return
  ate "o programa não terminou depois do erro de conexão" terminou "$form_pid"
  wait "$form_pid" || status=$?
  form_pid=""
  ((status != 0)) || falha "o programa terminou com sucesso sem banco"
}
senha_errada_do_banco

# ---- a terminal started while the upgrade holds its database -------------------

# A terminal that opens its database file directly starts while another
# engine holds the whole file (scripts/upgrade-db does so for a few seconds):
# it asks "Tentar de novo?". The hold ends while the question is on screen;
# Enter, the cashier's key, tries again and the program goes on to its login.
banco_preso_na_partida() {
  local outra="$trabalho/banco-preso" w
  mkdir -p "$outra/DADOS"
  cp "$PDV" "$outra/pdv"
  mv "$trabalho/demo.fdb" "$outra/DADOS/VANTORA.FDB"
  printf '[CONEXAO]\nSERVIDOR="  "\nBANCO=%s\n' "$outra/DADOS/VANTORA.FDB" > "$outra/rota.ini"
  # The holder is the process that keeps the lock (no child of it does).
  (exec 9< "$outra/DADOS/VANTORA.FDB" && flock -x 9 && exec sleep "$PRAZO") &
  local preso=$!
  ate "o banco não ficou preso" bash -c '! flock -n "$1" true' _ "$outra/DADOS/VANTORA.FDB"
  inicia_pdv "$outra" "$trabalho/pdv-banco-preso.log"
  w="$(espera_janela '^Banco de dados em uso$')"
  ativa "$w"
  foto banco-em-uso-tentar-de-novo
  kill "$preso"
  wait "$preso" 2> /dev/null || true
  tecla Return
  w="$(espera_janela '^Acesso ao Sistema')"
  foto banco-liberado-login
  kill -TERM "$form_pid"
  ate "o programa não terminou com SIGTERM" terminou "$form_pid"
  wait "$form_pid" 2> /dev/null || true
  form_pid=""
}
banco_preso_na_partida

echo "turno completo: $passo fotos em $FOTOS"
