#!/usr/bin/env bash
# The report screens and the dashboard on a real display, with real input.
#
#   tests/e2e/relatorios/relatorios.sh ABRE_RELATORIO PASTA_DAS_FOTOS
#
# Starts its own X server (Xvfb, 1366x768; display PDV_XVFB_DISPLAY, or a free
# one) with a window manager. Each screen is opened by ABRE_RELATORIO on a
# database with today's sales; the script clicks "Localizar" (or types the
# product code and clicks "Filtrar"), opens the print preview and closes it,
# and checks that the window fits the screen. Every step leaves a screenshot
# in PASTA_DAS_FOTOS.
set -euo pipefail

readonly ABRE="$1" FOTOS="$2"
readonly PRAZO=30

for ferramenta in Xvfb openbox xdotool import; do
  command -v "$ferramenta" > /dev/null || { echo "falta $ferramenta: rode scripts/install-deps.sh" >&2; exit 1; }
done

trabalho="$(mktemp -d /tmp/pdv-relatorios.XXXXXX)"
rm -rf "$FOTOS"
mkdir -p "$FOTOS"
xvfb_pid="" wm_pid="" form_pid=""

encerra() {
  local rc=$?
  for pid in "$form_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill -KILL "$pid" 2> /dev/null || true
  done
  wait 2> /dev/null || true
  rm -rf "$trabalho"
  exit $rc
}
trap encerra EXIT

nome_foto=""
passo=0
foto() {
  passo=$((passo + 1))
  import -window root "$(printf '%s/%s-%02d-%s.png' "$FOTOS" "$nome_foto" "$passo" "$1")"
}

falha() {
  echo "FALHOU ($nome_foto): $*" >&2
  foto falha || true
  exit 1
}

espera_janela() {
  local padrao="$1" fim=$((SECONDS + PRAZO)) w
  while ((SECONDS < fim)); do
    w="$(xdotool search --onlyvisible --name "$padrao" 2> /dev/null | head -n1 || true)"
    [[ -n "$w" ]] && { echo "$w"; return 0; }
    [[ -n "$form_pid" ]] && ! kill -0 "$form_pid" 2> /dev/null && falha "o formulário terminou esperando '$padrao'"
    sleep 0.1
  done
  falha "a janela '$padrao' não apareceu em ${PRAZO}s"
}

espera_sumir() {
  local padrao="$1" fim=$((SECONDS + PRAZO))
  while ((SECONDS < fim)); do
    xdotool search --onlyvisible --name "$padrao" > /dev/null 2>&1 || return 0
    sleep 0.1
  done
  falha "a janela '$padrao' não fechou em ${PRAZO}s"
}

# The screen point of a visible control, by its object name.
ponto() {
  local nome="$1" fim=$((SECONDS + PRAZO)) linha
  while ((SECONDS < fim)); do
    linha="$(grep -m1 "^$nome " "$trabalho/posicoes" 2> /dev/null || true)"
    [[ -n "$linha" ]] && { echo "${linha#* }"; return 0; }
    sleep 0.1
  done
  falha "o controle '$nome' não ficou visível"
}

clica() {
  local xy
  xy="$(ponto "$1")"
  # shellcheck disable=SC2086
  xdotool mousemove $xy click 1
  sleep 0.3
}

# ---- the display ---------------------------------------------------------------

if [[ -n "${PDV_XVFB_DISPLAY:-}" ]]; then
  Xvfb ":$PDV_XVFB_DISPLAY" -screen 0 1366x768x24 -nolisten tcp > "$trabalho/xvfb.log" 2>&1 &
  xvfb_pid=$!
  echo "$PDV_XVFB_DISPLAY" > "$trabalho/display"
else
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3> "$trabalho/display" > "$trabalho/xvfb.log" 2>&1 &
  xvfb_pid=$!
fi
for _ in $(seq 100); do [[ -s "$trabalho/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$trabalho/display")"
for _ in $(seq 100); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
openbox --startup "touch $trabalho/wm-pronto" > "$trabalho/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do [[ -e "$trabalho/wm-pronto" ]] && break; sleep 0.1; done
unset QT_QPA_PLATFORM

# ---- one screen ----------------------------------------------------------------

abre() {
  local classe="$1" titulo="$2"
  nome_foto="$classe"
  passo=0
  rm -f "$trabalho/posicoes"
  "$ABRE" "$classe" "$trabalho/posicoes" > "$trabalho/saida" 2> "$trabalho/erros" &
  form_pid=$!
  janela="$(espera_janela "^$titulo\$")"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$janela")"
  ((X >= 0 && Y >= 0 && X + WIDTH <= 1366 && Y + HEIGHT <= 768)) ||
    falha "a janela ${WIDTH}x${HEIGHT}+${X}+${Y} não cabe na tela"
  foto inicio
}

# The print preview of the report, looked at and closed with Escape.
previa() {
  espera_janela "$1" > /dev/null
  sleep 1
  foto previa
  xdotool key Escape
  sleep 0.5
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

periodo TfconsPerdas "Perdas" "LISTAGEM DAS PERDAS"
periodo TfconsCancelamentos "Cancelamentos" "LISTAGEM DOS CANCELAMENTOS"
periodo TfconsComGarcon "Comissão dos garçons" "COMISSÃO DOS GARÇONS"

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

abre TfFiltraFichaProd "Ficha do Produto"
clica edtCodigo
xdotool type --delay 80 "1"
clica btnFiltrar
foto filtrar
fecha

abre TfDashBoard "DashBoard"
sleep 6   # one refresh of the timer
foto atualizado
xdotool key Escape
wait "$form_pid" || falha "o programa terminou com erro: $(cat "$trabalho/erros")"
form_pid=""
echo "ok: $(ls "$FOTOS" | wc -l) fotos em $FOTOS"
