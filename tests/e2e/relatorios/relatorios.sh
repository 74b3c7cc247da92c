#!/usr/bin/env bash
# The report screens and the dashboard on a real display, with real input.
#
#   tests/e2e/relatorios/relatorios.sh ABRE_RELATORIO PASTA_DAS_FOTOS PARTE...
#
# Starts its own X server (Xvfb, 1366x768; display PDV_XVFB_DISPLAY, or a free
# one) with a window manager. Each screen is opened by ABRE_RELATORIO on a
# database with today's sales; the script clicks "Localizar" (or types the
# product code and clicks "Filtrar"), opens the print preview and closes it,
# and checks that the window fits the screen. Every step leaves a screenshot
# in PASTA_DAS_FOTOS. Each PARTE is a group of screens below (periodos,
# vendas, painel); CTest runs them side by side, each on a display of its own.
set -euo pipefail

readonly ABRE="$1" FOTOS="$2"
shift 2
readonly PRAZO=90

# shellcheck source=tests/e2e/comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/../comum.sh"
# shellcheck source=tests/e2e/controles.sh
source "$(dirname "${BASH_SOURCE[0]}")/../controles.sh"
inicia_trabalho pdv-relatorios

# ---- the display ---------------------------------------------------------------

inicia_tela

# ---- one screen ----------------------------------------------------------------

abre() {
  local classe="$1" titulo="$2"
  nome_foto="$classe"
  passo=0
  abre_runner "$classe" "$titulo"
  cabe_na_tela "$janela"
  foto inicio
}

# The print preview of the report, looked at and closed with Escape. It
# opens readable: over the whole screen.
previa() {
  local previa X Y WIDTH HEIGHT
  previa="$(espera_janela "$1")"
  pintada "$previa"
  eval "$(xdotool getwindowgeometry --shell "$previa")"
  ((WIDTH >= 1300 && HEIGHT >= 680)) || falha "a visualização abriu em ${WIDTH}x${HEIGHT}"
  foto previa
  xdotool key Escape
  espera_sumir "$1"
}

fecha() {
  clica btnFechar
  wait "$form_pid" || falha "o programa terminou com erro: $(cat "$trabalho/erros")"
  form_pid=""
}

periodo() {
  local classe="$1" titulo="$2" relatorio="$3"
  abre "$classe" "$titulo"
  clica btnLocalizar
  foto localizar
  grep -q "^pnlTotal " "$trabalho/posicoes" || falha "sem painel de contagem"
  clica btnImprimir
  previa "$relatorio"
  fecha
}

# A two-digit year typed over the year of a period's first field (a double
# click takes it whole): the year 25 is read as 2025 once Enter ends the
# typing, where the field used to go back to the date it had without a word.
# The screenshots show the field as typed and as read.
data_de_dois_digitos() {
  abre TfconsPerdas "Perdas"
  local x y
  read -r x y < <(ponto edataini)
  xdotool mousemove $((x + 15)) "$y" click --repeat 2 --delay 80 1  # the year, taken whole
  processado
  xdotool type --delay 80 "25"
  processado
  foto data-digitada
  xdotool key --clearmodifiers Return
  processado
  foto data-com-ano-de-dois-digitos
  fecha
}

parte_periodos() {
  data_de_dois_digitos
  periodo TfconsPerdas "Perdas" "LISTAGEM DAS PERDAS"
  periodo TfconsCancelamentos "Cancelamentos" "LISTAGEM DOS CANCELAMENTOS"
  periodo TfconsComGarcon "Comissão dos garçons" "COMISSÃO DOS GARÇONS"
}

parte_vendas() {
  abre TfconsMaisVendidos "Mais Vendidos"
  clica btnLocalizar
  foto localizar
  clica btnImprimir
  foto menu
  xdotool key Down Down Return
  previa "Relatório de Vendas e Lucratividade"
  fecha

  abre TfconsCompras "Sugestão de Compras"
  clica rgOpcao3
  clica btnLocalizar
  foto localizar
  clica btnImprimir
  previa "SUGESTÃO DE COMPRAS"
  fecha
}

parte_painel() {
  abre TfFiltraFichaProd "Ficha do Produto"
  clica edtCodigo
  xdotool type --delay 80 "1"
  clica btnFiltrar
  foto filtrar
  fecha

  abre TfDashBoard "DashBoard"
  ate "o painel não se atualizou" grep -qx atualizado "$trabalho/saida"  # one refresh of its timer
  processado
  foto atualizado
  xdotool key Escape
  wait "$form_pid" || falha "o programa terminou com erro: $(cat "$trabalho/erros")"
  form_pid=""

  abre TfDashBoardVazio "DashBoard"  # nothing sold yet: empty charts, a clean axis
  xdotool key Escape
  wait "$form_pid" || falha "o programa terminou com erro: $(cat "$trabalho/erros")"
  form_pid=""
}

(($# > 0)) || falha "nenhuma parte pedida"
for parte in "$@"; do
  declare -F "parte_$parte" > /dev/null || falha "parte desconhecida: $parte"
  "parte_$parte"
done
echo "ok: $(ls "$FOTOS" | wc -l) fotos em $FOTOS"
