# For the scripts whose runner writes where its controls are, one line per
# visible control ("objectName x y") in $trabalho/posicoes: a control is
# found and clicked by its object name. Sourced after comum.sh.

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
  sleep 0.4
}

# abre_runner CLASSE TITULO: starts $ABRE with CLASSE and a fresh positions
# file (its output in $trabalho/saida, errors in $trabalho/erros) and sets
# `janela` to its window titled exactly TITULO.
abre_runner() {
  rm -f "$trabalho/posicoes"
  "$ABRE" "$1" "$trabalho/posicoes" > "$trabalho/saida" 2> "$trabalho/erros" &
  form_pid=$!
  janela="$(espera_janela "^$2\$")"
}
