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

# Clicks at a point of the window's client area.
clica() {
  local w="$1" x="$2" y="$3" X Y
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove $((X + x)) $((Y + y)) click 1
  sleep 0.2
}
tecla() { xdotool key --clearmodifiers "$@"; sleep 0.2; }
digita() { xdotool type --delay 40 "$1"; sleep 0.2; }

# Starts TELAS with a window class and returns its window, active.
abre() {
  "$TELAS" "$1" > "$trabalho/$1.log" 2>&1 &
  form_pid=$!
  janela="$(espera_janela "$2")"
  ativa "$janela" 0.3
}

# The program ended by itself (its window closed) with success.
terminou() {
  local fim=$((SECONDS + PRAZO))
  while kill -0 "$form_pid" 2> /dev/null; do
    ((SECONDS < fim)) || falha "a janela de $1 não fechou"
    sleep 0.1
  done
  wait "$form_pid" || falha "$1 terminou com erro: $(cat "$trabalho/$1.log")"
  form_pid=""
}

inicia_tela

# ---- lookups ---------------------------------------------------------------
# Points are given from the window position xdotool reports.

abre TfPesqNCM "^Pesquisa NCM"
foto ncm-aberta
clica "$janela" 426 97
digita "água"
tecla Return
foto ncm-agua
clica "$janela" 659 124  # the title "Federal": ascending, then descending
clica "$janela" 659 124
tecla Down
foto ncm-ordenada-desc
clica "$janela" 947 97  # "Teclado"
foto ncm-teclado
clica "$janela" 861 97  # "Selecionar"
terminou TfPesqNCM

abre TfPesqCEST "^Pesquisa CEST"
foto cest-aberta-com-ncm
tecla alt+d              # option "Descrição"
clica "$janela" 426 97
tecla ctrl+a
digita "cerveja"
tecla Return
foto cest-cerveja
tecla Escape
terminou TfPesqCEST

abre TfPesqCFOP "^Pesquisa CFOP"
foto cfop-aberta
tecla Escape
terminou TfPesqCFOP

abre TfPesqFiscal "^Pesquisa Base Fiscal"
foto fiscal-aberta
tecla Escape
terminou TfPesqFiscal

abre TfPesqProdutosCombo "^Pesquisa Produtos"
tecla Return  # every product; stock 0 or less in red
foto combo-todos
tecla Down
tecla Down
tecla Return
q="$(espera_janela "^Informe a quantidade")"
ativa "$q" 0.3
foto combo-quantidade
digita "2"
tecla Return
terminou TfPesqProdutosCombo

abre TfPesqCidades "^Pesquisa Cidades"
digita "maca"
tecla Return
foto cidades-maca
tecla Escape
terminou TfPesqCidades

# ---- registration forms ------------------------------------------------------
# The forms open as wide as their lists need: their buttons are found from the
# window's right edge.

abre TfcadProdutos "^Produtos$"
foto produtos-consulta
clica "$janela" 86 62      # page "Cadastro"
clica_na "$janela" -97 135; sleep 0.2  # "Alterar"
clica "$janela" 433 268    # "% Lucro": the sale price follows
tecla ctrl+a
digita "50"
clica "$janela" 41 537     # "Produto tipo Pizza": the size prices appear
foto produtos-preco-e-pizza
clica_na "$janela" -97 95; sleep 0.2   # "Gravar"
clica_na "$janela" -97 255; sleep 0.2  # "Relatórios"
foto produtos-relatorios
tecla Down
tecla Return               # "Listagem do Estoque"
previa="$(espera_janela "^LISTAGEM DE PRODUTOS")"
ativa "$previa" 0.3
foto produtos-listagem
tecla Escape
ativa "$janela" 0.3
clica_na "$janela" -60 37; sleep 0.2   # "Fechar"
terminou TfcadProdutos

abre Tfcad_fiscal "^Dados Fiscais$"
foto fiscal-consulta
clica "$janela" 86 62
foto fiscal-cadastro
tecla Escape
terminou Tfcad_fiscal

echo "OK: fotos em $FOTOS"
