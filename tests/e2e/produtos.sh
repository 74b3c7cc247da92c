#!/usr/bin/env bash
# The back office's lookups and registration forms on a real display, each
# in its own run of TELAS (tests/e2e/telas_produtos.cpp) on a fresh demo
# database: opened, used with real mouse and keys, closed.
#
#   tests/e2e/produtos.sh TELAS PASTA_DAS_FOTOS
#
# Starts its own X server (Xvfb, 1366x768; on display :$PDV_XVFB_DISPLAY when
# set, otherwise a free one) with a window manager. Every step leaves a
# screenshot in PASTA_DAS_FOTOS; windows are awaited by their titles.
set -euo pipefail

readonly TELAS="$1" FOTOS="$2"
readonly ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
readonly PRAZO=90

# shellcheck source=tests/e2e/comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"
inicia_trabalho pdv-produtos

# shellcheck source=tests/e2e/programa.sh
source "$(dirname "${BASH_SOURCE[0]}")/programa.sh"
# The runner tells how far it has got (processado, pintada): the script waits
# on that, never for a fixed time.
# shellcheck source=tests/e2e/controles.sh
source "$(dirname "${BASH_SOURCE[0]}")/controles.sh"

# A click at the screen point X Y, once handled; a click at the last click's
# spot waits out the double-click interval first (the rule in controles.sh).
clica_em() {
  fora_do_duplo "$1" "$2"
  clique "$1" "$2"
  processado
  clicou "$1" "$2"
}

# Clicks at a point of the window's client area.
clica() {
  local w="$1" x="$2" y="$3" WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$w")"
  clica_em $((X + x)) $((Y + y))
}

# Clicks at a point of the window's inside (xdotool's --window), X from its
# right edge when negative (the registration forms open as wide as their
# lists need).
clica_na() {
  local janela="$1" x="$2" y="$3" WINDOW X Y WIDTH HEIGHT SCREEN
  if ((x < 0)); then
    eval "$(xdotool getwindowgeometry --shell "$janela")"
    x=$((WIDTH + x))
  fi
  eval "$(xdotool mousemove --window "$janela" "$x" "$y" getmouselocation --shell)"
  fora_do_duplo "$X" "$Y"
  clique
  processado
  clicou "$X" "$Y"
}

# The keys are read in order after what came before: only a screenshot waits
# for them to be handled and drawn.
mostra() {
  processado
  foto "$1"
}

# A window of the runner other than the form, once focused and drawn.
espera_dialogo() {
  local w
  w="$(espera_janela "$1")"
  ativa "$w" 0
  pintada "$w"
}

# Starts TELAS with a window class and returns its window, active and drawn.
abre() {
  rm -f "$trabalho/posicoes"
  "$TELAS" "$1" "$trabalho/posicoes" > "$trabalho/$1.log" 2>&1 &
  form_pid=$!
  janela="$(espera_janela "$2")"
  ativa "$janela" 0
  pintada "$janela"
}

# The program ended by itself (its window closed) with success.
terminou() {
  local fim=$((SECONDS + PRAZO))
  while kill -0 "$form_pid" 2> /dev/null; do
    ((SECONDS < fim)) || falha "a janela de $1 não fechou"
    pausa 0.1
  done
  wait "$form_pid" || falha "$1 terminou com erro: $(cat "$trabalho/$1.log")"
  form_pid=""
}

inicia_tela

# ---- lookups ---------------------------------------------------------------
# Points are given from the window position xdotool reports.

abre TfPesqNCM "^Pesquisa NCM"
mostra ncm-aberta
clica "$janela" 426 97
digita "água"
tecla Return
mostra ncm-agua
clica "$janela" 659 124  # the title "Federal": ascending, then descending
clica "$janela" 659 124
tecla Down
mostra ncm-ordenada-desc
clica "$janela" 947 97  # "Teclado"
mostra ncm-teclado
clica "$janela" 861 97  # "Selecionar"
terminou TfPesqNCM

abre TfPesqCEST "^Pesquisa CEST"
mostra cest-aberta-com-ncm
tecla alt+d              # option "Descrição"
clica "$janela" 426 97
tecla ctrl+a
digita "cerveja"
tecla Return
mostra cest-cerveja
tecla Escape
terminou TfPesqCEST

abre TfPesqCFOP "^Pesquisa CFOP"
mostra cfop-aberta
tecla Escape
terminou TfPesqCFOP

abre TfPesqFiscal "^Pesquisa Base Fiscal"
mostra fiscal-aberta
tecla Escape
terminou TfPesqFiscal

abre TfPesqProdutosCombo "^Pesquisa Produtos"
tecla Return  # every product; stock 0 or less in red
mostra combo-todos
tecla Down
tecla Down
tecla Return
espera_dialogo "^Informe a quantidade"
mostra combo-quantidade
digita "2"
tecla Return
terminou TfPesqProdutosCombo

abre TfPesqCidades "^Pesquisa Cidades"
digita "maca"
tecla Return
mostra cidades-maca
tecla Escape
terminou TfPesqCidades

# ---- registration forms ------------------------------------------------------
# The forms open as wide as their lists need: their buttons are found from the
# window's right edge.

abre TfcadProdutos "^Produtos$"
mostra produtos-consulta
clica "$janela" 86 62      # page "Cadastro"
clica_na "$janela" -97 135  # "Alterar"
clica "$janela" 433 268    # "% Lucro": the sale price follows
tecla ctrl+a
digita "50"
clica "$janela" 41 537     # "Produto tipo Pizza": the size prices appear
mostra produtos-preco-e-pizza
clica_na "$janela" -97 95   # "Gravar"
clica_na "$janela" -97 255  # "Relatórios": its menu
espera_expostas 2
mostra produtos-relatorios
tecla Down
tecla Return               # "Listagem do Estoque"
espera_dialogo "^LISTAGEM DE PRODUTOS"
mostra produtos-listagem
tecla Escape
ativa "$janela" 0
clica_na "$janela" -60 37   # "Fechar"
terminou TfcadProdutos

abre Tfcad_fiscal "^Dados Fiscais$"
mostra fiscal-consulta
clica "$janela" 86 62
mostra fiscal-cadastro
tecla Escape
terminou Tfcad_fiscal

echo "OK: fotos em $FOTOS"
