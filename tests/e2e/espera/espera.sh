#!/usr/bin/env bash
# The messages of a save held by another terminal on a real display (Xvfb,
# 1366x768, a window manager), with real keys: the "Aguarde" window of an
# NFC-e number draw held by another connection, which goes away and lets the
# draw through once the other draw ends; the refusal of a save whose row
# another connection holds; the warning of the paid orders left without an
# NFC-e, which asks whether to issue them now (Enter: not now). Runs tests/e2e/espera/abre_espera.cpp.
#
#   tests/e2e/espera/espera.sh ABRE_ESPERA PASTA_DAS_FOTOS
set -euo pipefail

readonly ABRE="$1" FOTOS="$2"
readonly PRAZO=90

# shellcheck source=tests/e2e/comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/../comum.sh"
inicia_trabalho pdv-espera
inicia_tela

mkfifo "$trabalho/entrada"
"$ABRE" < "$trabalho/entrada" > "$trabalho/saida" 2> "$trabalho/erros" &
form_pid=$!
exec {entrada}> "$trabalho/entrada"

# A message box of the runner, once on screen: photographed and answered
# with Enter; until it is gone.
responde() {
  local w
  w="$(espera_janela "$1")"
  xdotool windowactivate --sync "$w" 2> /dev/null || true
  pausa 0.5  # its first paint, after the map
  foto "$2"
  xdotool windowactivate --sync "$w" key Return
  espera_sumir "$1"
}

espera_janela '^Aguarde$' > /dev/null
pausa 0.5
foto numeracao-presa
grep -q . "$trabalho/saida" && falha "sorteou sob o sorteio do outro terminal: $(cat "$trabalho/saida")"
echo solta >&"$entrada"
ate "o sorteio não terminou depois de o outro terminal soltar a numeração" grep -q '^sorteado: 101$' "$trabalho/saida"
responde '^Erro$' registro-preso
responde '^Pedidos sem NFC-e$' pedidos-sem-nfce
wait "$form_pid" || falha "o runner terminou com $?: $(cat "$trabalho/erros")"
form_pid=""
echo "ok: $(cat "$trabalho/saida")"
