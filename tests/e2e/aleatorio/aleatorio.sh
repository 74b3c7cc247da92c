#!/usr/bin/env bash
# Every registered form and view fed seeded random input on a real display.
#
#   tests/e2e/aleatorio/aleatorio.sh ENTRADA_ALEATORIA PASTA_DAS_FOTOS
#
# Starts its own X server (Xvfb, 1366x768; display PDV_XVFB_DISPLAY, or a free
# one) with a window manager and runs the runner with PDV_SEMENTE (a fixed
# seed when unset, so a run is repeatable; printed either way) and PDV_PASSOS steps per form (120).
# Fails when the runner dies (an abort, an uncaught exception) or reports a
# dialog with Firebird's text or an English message; the dialogs' log, a
# screenshot of the first form and one of the screen at a failure are kept in
# PASTA_DAS_FOTOS.
set -euo pipefail

readonly RUNNER="$1" FOTOS="$2"
readonly PRAZO=90
readonly SEMENTE="${PDV_SEMENTE:-20261213}"
readonly PASSOS="${PDV_PASSOS:-120}"

# shellcheck source=tests/e2e/comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/../comum.sh"
inicia_trabalho pdv-aleatorio
inicia_tela

echo "semente: $SEMENTE (repita com PDV_SEMENTE=$SEMENTE)"
rc=0
"$RUNNER" "$SEMENTE" "$PASSOS" "$FOTOS/dialogos.log" > "$trabalho/saida" 2> "$trabalho/erros" &
form_pid=$!
# The first form on the screen, photographed.
espera_janela '.' > /dev/null
foto primeira-tela
wait "$form_pid" || rc=$?
form_pid=""
cat "$trabalho/saida"
if ((rc != 0)); then
  grep -v '^QStandardPaths' "$trabalho/erros" >&2 || true
  ((rc > 128)) && falha "o programa morreu com o sinal $((rc - 128)) (semente $SEMENTE)"
  falha "código $rc (semente $SEMENTE)"
fi
echo "ok: $(grep -c '^ok: ' "$trabalho/saida") telas, semente $SEMENTE"
