#!/usr/bin/env bash
# The NFC-e management screen and the NFC-e files screen on a real display,
# with real input events and Qt's own message boxes.
#
#   tests/e2e/nfce/nfce.sh ABRE_NFCE PASTA_DAS_FOTOS
#
# Starts its own X server (Xvfb, 1366x768; display PDV_XVFB_DISPLAY, or a free
# one) with a window manager. The management screen: the day's list, a print
# request for an authorised NFC-e, the status refusal for a cancelled one
# and the cancellation time rule; the files screen: the filter, the gathering
# of every file and the e-mail without an account set. Checks that the
# windows fit the screen and that exactly one print request was queued.
# Every step leaves a screenshot in PASTA_DAS_FOTOS.
set -euo pipefail

readonly ABRE="$1" FOTOS="$2"
readonly PRAZO=30

for ferramenta in Xvfb openbox xdotool import; do
  command -v "$ferramenta" > /dev/null || { echo "falta $ferramenta: rode scripts/install-deps.sh" >&2; exit 1; }
done

trabalho="$(mktemp -d /tmp/pdv-nfce.XXXXXX)"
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
    [[ -n "$form_pid" ]] && ! kill -0 "$form_pid" 2> /dev/null && falha "a tela terminou esperando '$padrao'"
    sleep 0.1
  done
  falha "a janela '$padrao' não apareceu em ${PRAZO}s"
}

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
  sleep 0.4
}

cabe_na_tela() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  ((X >= 0 && Y >= 0 && X + WIDTH <= 1366 && Y + HEIGHT <= 768)) ||
    falha "a janela ${WIDTH}x${HEIGHT}+${X}+${Y} não cabe na tela"
}

# A message box of the program: photographed and answered with Enter.
responde_aviso() {
  sleep 0.8
  foto "$1"
  xdotool key Return
  sleep 0.4
}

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

# ---- the management screen ----------------------------------------------------

nome_foto="TfPesqNFCe"
rm -f "$trabalho/posicoes"
"$ABRE" TfPesqNFCe "$trabalho/posicoes" > "$trabalho/saida" 2> "$trabalho/erros" &
form_pid=$!
janela="$(espera_janela "^Pesquisa NFCe's\$")"
ponto btnPrint > /dev/null
sleep 0.5
foto lista
cabe_na_tela "$janela"
clica gridNFCe
xdotool key ctrl+Home  # the first NFC-e: authorised
sleep 0.3
clica btnPrint
responde_aviso impressao
clica gridNFCe
xdotool key ctrl+Home Down Down Down Down  # the fifth: cancelled
sleep 0.3
foto cancelada
clica btnPrint
responde_aviso status-recusado
clica btnCancelar
responde_aviso prazo-cancelamento
xdotool key Escape
wait "$form_pid" || falha "a tela terminou com erro: $(cat "$trabalho/erros")"
form_pid=""
[[ "$(sed -n 's/^impressoes: //p' "$trabalho/saida")" == "1" ]] || falha "esperava 1 pedido de impressão: $(cat "$trabalho/saida")"
echo "ok: TfPesqNFCe"

# ---- the files screen ---------------------------------------------------------

nome_foto="Tfenvioemail"
passo=0
rm -f "$trabalho/posicoes"
"$ABRE" Tfenvioemail "$trabalho/posicoes" > "$trabalho/saida" 2> "$trabalho/erros" &
form_pid=$!
janela="$(espera_janela "^Enviar NFCE's por email\$")"
ponto btfiltrar > /dev/null
sleep 0.5
foto inicio
cabe_na_tela "$janela"
clica btfiltrar
sleep 0.5
foto filtrado
clica BitBtn3
sleep 0.5
foto anexos
clica BitBtn1
responde_aviso sem-conta
xdotool key Escape
wait "$form_pid" || falha "a tela terminou com erro: $(cat "$trabalho/erros")"
form_pid=""
echo "ok: Tfenvioemail"
