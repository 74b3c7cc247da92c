#!/usr/bin/env bash
# The payment of a tab ("Confirmar" on the "Recebimento" form) whose link to
# the database server falls silent at its commit, played on the real program
# with real input events.
#
#   tests/e2e/recebimento_calado.sh PDV PDVSENHA PASTA_DAS_FOTOS REPASSE_CORTE
#
# The terminal runs in a network namespace of its own and reaches the test
# server (scripts/servidor-teste) through relays (socat, then REPASSE_CORTE,
# tests/e2e/repasse_corte.cpp), with TEMPO_CONEXAO=3. Twice, a tab's two
# lines are processed and paid in cash, and at "Confirmar" the relay lets no
# more through either way and takes the terminal's network down (nothing is
# closed): first just before the commit (answered "not stored"), then just
# after the server committed (in doubt). The cashier reads what became of the
# payment (the tab and the amount) and, after OK, the form is still open with
# its payment; "Confirmar" again while the link is down tells the failure
# again and keeps the form. The link back, "Confirmar" once more stores the
# payment exactly once (order, payment and lines), closes the form and leaves
# the tab paid; then another sale is processed and the orders map shows the
# open tab only. Needs root (a network namespace), the test server of
# scripts/servidor-teste on 127.0.0.1 and socat; exits 77 (skipped) where a
# network namespace cannot be made.
set -euo pipefail

readonly PDV="$1" PDVSENHA="$2" FOTOS="$3" REPASSE_CORTE="$4"
readonly ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
readonly PRAZO=90  # seconds any one window may take to appear
readonly TEMPO=3   # TEMPO_CONEXAO of the terminal

source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"
# shellcheck source=tests/e2e/programa.sh
source "$(dirname "${BASH_SOURCE[0]}")/programa.sh"
# shellcheck source=tests/e2e/rede.sh
source "$(dirname "${BASH_SOURCE[0]}")/rede.sh"
inicia_cenario_de_rede pdv-recebimento-calado

# The deletes of the tab's lines in the terminal's open transactions: the
# last writes of a payment, after which only its commit is left.
readonly LINHAS_APAGADAS="select coalesce(sum(r.mon\$record_deletes), 0) from mon\$table_stats s \
join mon\$record_stats r on r.mon\$stat_id = s.mon\$record_stat_id \
join mon\$transactions t on t.mon\$stat_id = s.mon\$stat_id \
where s.mon\$table_name = 'PEDIDOTEMP' and t.mon\$attachment_id <> current_connection"

# Clicks a message box's only button, in the middle of its bottom row.
clica_ok() {
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  clica_na "$1" $((WIDTH / 2)) $((HEIGHT - 24))
}

# The error message of the payment, once on screen: photographed (FOTO) and
# answered (by `clica_ok` or by the key given), the form still open after it.
erro_do_recebimento() {
  local foto="$1" resposta="$2" w
  w="$(janela_do_programa '^Erro$')"
  ativa "$w"
  foto "$foto"
  if [[ "$resposta" == mouse ]]; then clica_ok "$w"; else tecla "$resposta"; fi
  espera_sem_popup "$principal" "$recebimento"
  recebimento="$(ativa_titulo '^Recebimento')"
}

# recebe_com_ligacao_calada COMANDA QUANDO NOME: the tab's lines processed
# and paid in cash, the link falling silent at the commit (QUANDO "antes" or
# "depois"); the messages photographed under NOME.
recebe_com_ligacao_calada() {
  local comanda="$1" quando="$2" nome="$3" linhas pedido inicio calou w
  lanca_na_comanda "$comanda" 3 9
  clica 906 725  # (F12) Processar Pedido
  recebimento="$(ativa_titulo '^Recebimento')"
  linhas="$(sql "select sum(ptotal) from pedidotemp where cliente = $comanda;")"
  [[ "$linhas" =~ ^[0-9]+\.[0-9]{2}$ ]] || falha "as linhas da comanda $comanda valem '$linhas'"
  clica 293 256  # DINHEIRO
  ativa_titulo '^DINHEIRO' > /dev/null
  tecla Return  # the amount due, as the dialog offers it
  espera_sumir '^DINHEIRO'
  foto "$nome-pago-em-dinheiro"

  if [[ "$quando" == antes ]]; then
    echo "cala-antes $LINHAS_APAGADAS" >&"${CORTE[1]}"
  else
    echo "cala select count(*) from pedido where cliente = $comanda" >&"${CORTE[1]}"
  fi
  inicio=$(agora_ms)
  clica 1027 676  # Confirmar (F12)
  read -r -t "$PRAZO" -u "${CORTE[0]}" calou && [[ "$calou" == calou ]] ||
    falha "a ligação não se calou no recebimento da comanda $comanda"
  janela_do_programa '^Erro$' > /dev/null
  echo "$nome: dito $(($(agora_ms) - inicio)) ms depois de Confirmar (TEMPO_CONEXAO=$TEMPO s)"
  erro_do_recebimento "$nome-ligacao-calada" mouse
  foto "$nome-recebimento-aberto-com-o-pagamento"
  if [[ "$quando" == antes ]]; then
    confere "select count(*) from pedido where cliente = $comanda;" "0"
  else
    confere "select count(*) from pedido where cliente = $comanda;" "1"
  fi

  # Again while the link is still down: told again, the form kept.
  tecla F12
  erro_do_recebimento "$nome-outra-falha" Return
  foto "$nome-recebimento-aberto-de-novo"

  # The link back: confirmed once more, stored once.
  na_rede ip link set lo up
  clica 1027 676  # Confirmar (F12)
  if [[ "$quando" == depois ]]; then
    w="$(janela_do_programa '^PDV Vantora$')"  # "… já estava gravado (pedido N) … Nada foi gravado em dobro."
    ativa "$w"
    foto "$nome-ja-estava-gravado"
    tecla Return
  fi
  espera_sumir '^Recebimento'
  espera_sem_popup "$principal"
  foto "$nome-comanda-paga"
  pedido="$(sql "select max(codigo) from pedido where cliente = $comanda;")"
  # One order, paid in full in cash, with the tab's lines.
  confere "select count(*) from pedido where cliente = $comanda and pago = apagar and troco = 0;" "1"
  confere "select p.forma, p.valor - o.pago from pagcaixa p join pedido o on o.codigo = p.pedido where o.cliente = $comanda;" "1 0.00"
  confere "select count(*), sum(ptotal) from itenspedido where pedido = $pedido;" "2 $linhas"
  confere "select count(*) from pedido_terminal where pedido = $pedido;" "1"
  confere "select count(*) from pedidotemp where cliente = $comanda;" "0"
}

# ---- the database, the terminal's network and its relay -----------------------

prepara_programa

cria_rede
# The relay that can fall silent in front of the server, and take the
# terminal's network down with it.
inicia_corte "$rede_pid"

escreve_rota 127.0.0.1 "$TEMPO"
inicia_terminal

principal="$(espera_janela '^PDV Vantora$')"
entra_e_abre_caixa

# ---- silent just before the commit, then just after it ------------------------

recebe_com_ligacao_calada 1 antes antes-do-commit
recebe_com_ligacao_calada 2 depois depois-do-commit

# ---- another screen acts afterwards --------------------------------------------

lanca_na_comanda 3 3
clica 906 725  # (F12) Processar Pedido
ativa_titulo '^Recebimento' > /dev/null
clica 1124 676  # Cancelar: the tab stays open
w="$(janela_do_programa '^PDV Vantora$')"  # "A comanda 3 (…) continua aberta com…"
ativa "$w"
foto outra-comanda-continua-aberta
tecla Return
espera_sem_popup "$principal"
confere "select cliente, produto, quantidade from pedidotemp;" "3 3 1.000"
desenha_ao_clicar 1073 58 "o mapa de pedidos não apareceu"  # Mapa de Pedidos, drawn for the photograph
foto mapa-so-com-a-comanda-aberta
echo "recebimento calado: $passo fotos em $FOTOS"
