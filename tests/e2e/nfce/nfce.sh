#!/usr/bin/env bash
# The NFC-e management screen and the NFC-e files screen on a real display,
# with real input events and Qt's own message boxes.
#
#   tests/e2e/nfce/nfce.sh ABRE_NFCE PASTA_DAS_FOTOS
#
# Starts its own X server (Xvfb, 1366x768; display PDV_XVFB_DISPLAY, or a free
# one) with a window manager. The management screen: the day's list, a print
# request for an authorised NFC-e, the status refusal for a cancelled one,
# the cancellation time rule and the e-mail of one NFC-e without an account
# set (what is missing and where it is set); the files screen: the filter, the gathering
# of every file and the e-mail without an account set. Checks that the
# windows fit the screen and that exactly one print request was queued.
# Every step leaves a screenshot in PASTA_DAS_FOTOS.
set -euo pipefail

readonly ABRE="$1" FOTOS="$2"
readonly PRAZO=90

# shellcheck source=tests/e2e/comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/../comum.sh"
# shellcheck source=tests/e2e/controles.sh
source "$(dirname "${BASH_SOURCE[0]}")/../controles.sh"
inicia_trabalho pdv-nfce

# The runner's titled window other than its screen `janela` (a message box).
aviso() { xdotool search --onlyvisible --pid "$form_pid" --name . 2> /dev/null | grep -vx "$janela" | head -n1; }
ha_aviso() { [[ -n "$(aviso)" ]]; }
sem_aviso() { [[ -z "$(aviso)" ]]; }

# A message box of the program, once on screen and drawn: photographed and
# answered with Enter; until it has gone.
responde_aviso() {
  local w
  ate "o aviso $1 não apareceu" ha_aviso
  w="$(aviso)"
  xdotool windowactivate --sync "$w" 2> /dev/null || true
  pintada "$w"
  foto "$1"
  xdotool key Return
  ate "o aviso $1 não fechou" sem_aviso
}

inicia_tela

# ---- the management screen ----------------------------------------------------

nome_foto="TfPesqNFCe"
abre_runner TfPesqNFCe "Pesquisa NFCe's"
ponto btnPrint > /dev/null
foto lista
cabe_na_tela "$janela"
clica gridNFCe
xdotool key ctrl+Home  # the first NFC-e: authorised
processado
clica btnPrint
responde_aviso impressao
clica gridNFCe
xdotool key ctrl+Home Down Down Down Down  # the fifth: cancelled
processado
foto cancelada
clica btnPrint
responde_aviso status-recusado
clica btnCancelar
responde_aviso prazo-cancelamento
clica gridNFCe
xdotool key ctrl+Home
processado
clica AdvGlowButton1
responde_aviso email-sem-conta
xdotool key Escape
wait "$form_pid" || falha "a tela terminou com erro: $(cat "$trabalho/erros")"
form_pid=""
[[ "$(sed -n 's/^impressoes: //p' "$trabalho/saida")" == "1" ]] || falha "esperava 1 pedido de impressão: $(cat "$trabalho/saida")"
echo "ok: TfPesqNFCe"

# ---- the files screen ---------------------------------------------------------

nome_foto="Tfenvioemail"
abre_runner Tfenvioemail "Enviar NFCE's por email"
ponto btfiltrar > /dev/null
foto inicio
cabe_na_tela "$janela"
clica btfiltrar
foto filtrado
clica BitBtn3
foto anexos
clica BitBtn1
responde_aviso sem-conta
xdotool key Escape
wait "$form_pid" || falha "a tela terminou com erro: $(cat "$trabalho/erros")"
form_pid=""
echo "ok: Tfenvioemail"
