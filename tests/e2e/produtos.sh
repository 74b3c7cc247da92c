#!/usr/bin/env bash
# The back office's lookups and registration forms on a real display, each
# in its own run of TELAS (tests/e2e/telas_produtos.cpp) on a fresh demo
# database: opened, used with real mouse and keys, closed.
#
#   tests/e2e/produtos.sh TELAS PASTA_DAS_FOTOS
#
# Starts its own X server (Xvfb, 1366x768; on display :$PDV_E2E_DISPLAY when
# set, otherwise a free one) with a window manager. Every step leaves a
# screenshot in PASTA_DAS_FOTOS; windows are awaited by their titles.
set -euo pipefail

readonly TELAS="$1" FOTOS="$2"
readonly PRAZO=30

for ferramenta in Xvfb openbox xdotool import; do
  command -v "$ferramenta" > /dev/null || { echo "falta $ferramenta: rode scripts/install-deps.sh" >&2; exit 1; }
done

trabalho="$(mktemp -d /tmp/pdv-produtos.XXXXXX)"
rm -rf "$FOTOS"
mkdir -p "$FOTOS"
xvfb_pid="" wm_pid="" tela_pid=""

encerra() {
  local rc=$?
  for pid in "$tela_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill -KILL "$pid" 2> /dev/null || true
  done
  wait 2> /dev/null || true
  rm -rf "$trabalho"
  exit $rc
}
trap encerra EXIT

passo=0
foto() {
  passo=$((passo + 1))
  import -window root "$(printf '%s/%02d-%s.png' "$FOTOS" "$passo" "$1")"
}

falha() {
  echo "FALHOU: $*" >&2
  foto falha || true
  exit 1
}

# The id of the visible window whose title matches, once it is on screen.
espera() {
  local padrao="$1" fim=$((SECONDS + PRAZO)) w
  while ((SECONDS < fim)); do
    w="$(xdotool search --onlyvisible --name "$padrao" 2> /dev/null | head -n1)"
    [[ -n "$w" ]] && { echo "$w"; return 0; }
    sleep 0.1
  done
  falha "a janela '$padrao' não apareceu em ${PRAZO}s"
}

# The window has the focus and has painted.
ativa() {
  local w="$1" fim=$((SECONDS + PRAZO))
  while (($(xdotool getactivewindow 2> /dev/null || echo 0) != w)); do
    ((SECONDS < fim)) || falha "a janela $(xdotool getwindowname "$w") não recebeu o foco"
    xdotool windowactivate "$w" 2> /dev/null || true
    sleep 0.1
  done
  sleep 0.3
}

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
  tela_pid=$!
  janela="$(espera "$2")"
  ativa "$janela"
}

# The program ended by itself (its window closed) with success.
terminou() {
  local fim=$((SECONDS + PRAZO))
  while kill -0 "$tela_pid" 2> /dev/null; do
    ((SECONDS < fim)) || falha "a janela de $1 não fechou"
    sleep 0.1
  done
  wait "$tela_pid" || falha "$1 terminou com erro: $(cat "$trabalho/$1.log")"
  tela_pid=""
}

if [[ -n "${PDV_E2E_DISPLAY:-}" ]]; then
  Xvfb ":$PDV_E2E_DISPLAY" -screen 0 1366x768x24 -nolisten tcp > "$trabalho/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$PDV_E2E_DISPLAY"
  sleep 1
else
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3> "$trabalho/display" > "$trabalho/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [[ -s "$trabalho/display" ]] && break; sleep 0.1; done
  [[ -s "$trabalho/display" ]] || falha "o Xvfb não começou"
  export DISPLAY=":$(head -n1 "$trabalho/display")"
fi
openbox --startup "touch $trabalho/wm-pronto" > "$trabalho/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do [[ -e "$trabalho/wm-pronto" ]] && break; sleep 0.1; done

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
q="$(espera "^Informe a quantidade")"
ativa "$q"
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

abre TfcadProdutos "^Produtos$"
foto produtos-consulta
clica "$janela" 86 62      # page "Cadastro"
clica "$janela" 1022 114   # "Alterar"
clica "$janela" 433 268    # "% Lucro": the sale price follows
tecla ctrl+a
digita "50"
clica "$janela" 41 537     # "Produto tipo Pizza": the size prices appear
foto produtos-preco-e-pizza
clica "$janela" 1022 74    # "Gravar"
clica "$janela" 1022 234   # "Relatórios"
foto produtos-relatorios
tecla Down
tecla Return               # "Listagem do Estoque"
previa="$(espera "^LISTAGEM DE PRODUTOS")"
ativa "$previa"
foto produtos-listagem
tecla Escape
ativa "$janela"
clica "$janela" 1058 16    # "Fechar"
terminou TfcadProdutos

abre Tfcad_fiscal "^Dados Fiscais$"
foto fiscal-consulta
clica "$janela" 86 62
foto fiscal-cadastro
tecla Escape
terminou Tfcad_fiscal

echo "OK: fotos em $FOTOS"
