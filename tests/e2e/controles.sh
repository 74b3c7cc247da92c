# For the scripts whose runner writes where its controls are, one line per
# visible control ("objectName x y") in $trabalho/posicoes: a control is
# found and clicked by its object name, and the script waits for the runner
# to have handled what it sent (assenta). Sourced after comum.sh; the
# runner's pid in form_pid, its window in janela.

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

# The marks the runner has answered (the first line of its positions file,
# "@marca N": see tests/e2e/PosicoesControles.h).
marcas_respondidas() {
  local marca="" n=0
  { read -r marca n; } < "$trabalho/posicoes" 2> /dev/null || true
  [[ "$marca" == "@marca" ]] && echo "$n" || echo 0
}

# Until the runner has handled every input sent to it so far and painted
# what it changed: a mark set on its window (its icon name changed), which
# reaches it after that input, answered in the positions file, written
# anew then. At once when the runner or its window has gone.
marcas_pid="" marcas=0
assenta() {
  local fim=$((SECONDS + PRAZO))
  [[ "$marcas_pid" == "$form_pid" ]] || { marcas_pid="$form_pid" marcas=0; }
  runner_vivo || return 0
  [[ -n "${janela:-}" ]] || falha "a janela do programa não é conhecida"
  xdotool set_window --icon-name "marca $((marcas + 1))" "$janela" 2> /dev/null || return 0
  marcas=$((marcas + 1))
  while (($(marcas_respondidas) < marcas)); do
    runner_vivo || return 0
    ((SECONDS < fim)) || falha "o programa não atendeu em ${PRAZO}s"
    sleep 0.02
  done
}

# Whether the runner runs still (one that has ended and not yet been waited
# for is no longer running).
runner_vivo() {
  local pid comando estado
  [[ -n "$form_pid" ]] && read -r pid comando estado _ < "/proc/$form_pid/stat" 2> /dev/null && [[ "$estado" != Z ]]
}

clica() {
  local xy
  xy="$(ponto "$1")"
  # shellcheck disable=SC2086
  xdotool mousemove $xy click 1
  assenta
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
