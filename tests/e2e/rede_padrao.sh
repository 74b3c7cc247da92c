#!/usr/bin/env bash
# A terminal with the default settings (TEMPO_CONEXAO=5, the orders map
# refreshed every 5 s) whose server goes out of reach, played on the real
# program with real input events.
#
#   tests/e2e/rede_padrao.sh PDV PDVSENHA PASTA_DAS_FOTOS
#
# The terminal runs in a network namespace of its own and reaches the
# Firebird server through a relay (socat) on the address 10.77.0.1 of its
# own. The cut takes that address away: from then on every packet to the
# server is dropped, connects included (they hang, as to a server behind a
# pulled cable). The cashier is on the orders map: its refresh meets the cut
# and tells it once TEMPO_CONEXAO has passed (the time is printed; a loaded
# machine is given FOLGA seconds more); keys typed while it waits do
# nothing, and the message's OK answers at once. On the quick sale, a
# product code typed while the server is away is told the same way, the keys
# typed during its wait dropped. Back on the network, the next code is added
# and the sale saved with that one line only. Needs root (a network namespace), the
# Firebird server on 127.0.0.1 and socat; exits 77 (skipped) where a network
# namespace cannot be made.
set -euo pipefail

readonly PDV="$1" PDVSENHA="$2" FOTOS="$3"
readonly ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
readonly PRAZO=90      # seconds any one window may take to appear
readonly TEMPO=5       # TEMPO_CONEXAO's default
readonly FOLGA=10      # seconds past it a loaded machine may take to say so
readonly ENDERECO=10.77.0.1

source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"
# shellcheck source=tests/e2e/programa.sh
source "$(dirname "${BASH_SOURCE[0]}")/programa.sh"
# shellcheck source=tests/e2e/rede.sh
source "$(dirname "${BASH_SOURCE[0]}")/rede.sh"
inicia_cenario_de_rede pdv-rede-padrao

# The loss message, on screen at TEMPO_CONEXAO after `desde` (ms), not when
# the system gives the connection up (minutes later): within FOLGA seconds of
# it on a loaded machine. Its OK closes it at once: before a new wait on the
# server could have ended (TEMPO_CONEXAO).
perda_dita() {
  local desde="$1" nome="$2" w dito ok
  w="$(janela_do_programa '^Erro$')"
  dito=$(agora_ms)
  echo "$nome: a perda foi dita $((dito - desde)) ms depois"
  ((dito - desde < (TEMPO + FOLGA) * 1000)) || falha "$nome: a mensagem levou $((dito - desde)) ms"
  ativa "$w"
  foto "$nome"
  ok=$(agora_ms)
  tecla Return
  while visivel '^Erro$'; do
    (($(agora_ms) - ok < TEMPO * 1000)) || falha "$nome: o OK não respondeu em ${TEMPO}s"
    pausa 0.05
  done
  echo "$nome: o OK fechou a mensagem em $(($(agora_ms) - ok)) ms"
}

# From the orders map to the quick sale while the server is away. The map's
# refresh may meet the cut again before the click reaches the program: the
# program waits on the network, tells the loss, and the click that came
# meanwhile is dropped under the message. Then the message is answered and
# the click made again. The quick sale is shown when the title bar's point
# takes a colour other than the map's.
abre_venda_no_corte() {
  local titulo=100,58,1,1 tentativa fim
  regiao "$titulo" "$trabalho/mapa.png"
  for tentativa in 1 2 3 4 5; do
    clica 956 58  # Venda Rápida
    fim=$((SECONDS + PRAZO))
    while ((SECONDS < fim)); do
      regiao "$titulo" "$trabalho/agora.png"
      cmp -s "$trabalho/mapa.png" "$trabalho/agora.png" || return 0
      if visivel '^Erro$'; then
        echo "venda: a atualização do mapa encontrou o corte antes do clique ($tentativa)"
        ativa "$(janela_do_programa '^Erro$')"
        tecla Return
        espera_sem_popup "$principal"
        continue 2
      fi
      pausa 0.1
    done
    falha "a venda rápida não abriu em ${PRAZO}s"
  done
  falha "a venda rápida não abriu: a atualização do mapa encontrou o corte 5 vezes antes do clique"
}

# ---- the database, the terminal's network and its relay -----------------------

prepara_programa

cria_rede
na_rede ip addr add "$ENDERECO/32" dev lo
liga_ponte "$PORTA_FB" "$ENDERECO"

# Only what a terminal must be told: the connection's and the map's times
# are their defaults.
escreve_rota "$ENDERECO"
inicia_terminal

corta() {
  na_rede ip addr del "$ENDERECO/32" dev lo
  na_rede ip route add 10.77.0.0/24 dev lo  # the server's packets go out and nowhere
}
religa() {
  na_rede ip route del 10.77.0.0/24 dev lo
  na_rede ip addr add "$ENDERECO/32" dev lo
}

# ---- login, register, the orders map ----------------------------------------------

principal="$(espera_janela '^PDV Vantora$')"
entra_e_abre_caixa

clica 1073 58  # Mapa de Pedidos
foto mapa

# ---- the cut under the map's refresh ------------------------------------------------

corta
espera_na_rede
desde=$(agora_ms)
# Typed while the refresh waits: nothing of it may act, now or later.
digita 9
tecla Return
perda_dita "$desde" perda-dita-pelo-mapa
espera_sem_popup "$principal"
foto mapa-depois-do-ok

# ---- a product code on the quick sale while the server is away -------------------

abre_venda_no_corte
clica 905 148
digita 3
desde=$(agora_ms)
tecla Return
espera_na_rede
digita 9
tecla Return
perda_dita "$desde" perda-dita-na-venda
espera_sem_popup "$principal"
foto venda-depois-do-ok

# ---- the server back: the next code goes in, nothing typed blind does ---------------

religa
clica 120 118  # the tab's number
tecla ctrl+a
digita 1
tecla Tab
clica 905 148
digita 3
tecla Return
clica 906 725  # (F12) Processar Pedido
w="$(janela_do_programa '^Recebimento')"
foto recebimento
clica 1124 676  # Cancelar: the tab stays open
w="$(janela_do_programa '^PDV Vantora$')"  # "A comanda 1 (…) continua aberta com…"
ativa "$w"
tecla Return
espera_sem_popup "$principal"
! visivel '^Pesquisa Produtos' ||
  falha "uma tecla digitada durante a espera abriu a pesquisa de produtos"
confere "select cliente, produto, quantidade from pedidotemp;" "1 3 1.000"
foto fim
echo "rede padrão: $passo fotos em $FOTOS"
