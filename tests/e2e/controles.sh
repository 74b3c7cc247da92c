# For the scripts whose runner writes where its controls are, one line per
# visible control ("objectName x y") in $trabalho/posicoes: a control is
# found and clicked by its object name. Sourced after comum.sh. The runner
# also writes how far it has got (tests/e2e/PosicoesControles.h): the script
# waits on that, never for a fixed time.

# The screen point of a visible control, by its object name.
ponto() {
  local nome="$1" fim=$((SECONDS + PRAZO)) linha
  while ((SECONDS < fim)); do
    linha="$(grep -m1 "^$nome " "$trabalho/posicoes" 2> /dev/null || true)"
    [[ -n "$linha" ]] && { echo "${linha#* }"; return 0; }
    pausa 0.1
  done
  falha "o controle '$nome' não ficou visível"
}

# Reads the runner's state: marca, escrita, fechado (1 once the form has
# closed) and expostas (" ID ID ... "); false while the file is being
# replaced or not there yet.
le_estado() {
  local nome resto
  marca="" escrita="" fechado=0 expostas=" "
  { while read -r nome resto; do
    case "$nome" in
      duplo) duplo_ms="${resto% *}" duplo_px="${resto#* }" ;;
      marca) marca="$resto" ;;
      escrita) escrita="$resto" ;;
      fim) fechado=1 ;;
      exposta) expostas+="$resto " ;;
    esac
  done < "$trabalho/posicoes"; } 2> /dev/null || return 1
  [[ -n "$marca" && -n "$escrita" ]]
}

# Until the runner has handled every mouse and key event sent so far and
# drawn what they changed: a mark set on its window (`janela`) with xprop,
# seen by the runner, and two more writes of its file after that. Done at
# once when the form has closed meanwhile (its caller waits for the runner).
processado() {
  local fim=$((SECONDS + PRAZO)) alvo="" visto=""
  while ((SECONDS < fim)); do
    if le_estado; then
      ((fechado)) && return 0
      if [[ -z "$alvo" ]]; then
        alvo=$((marca + 1))
        xprop -id "$janela" -f CUT_BUFFER7 8s -set CUT_BUFFER7 "$alvo" 2> /dev/null || true
      elif [[ -z "$visto" ]]; then
        ((marca >= alvo)) && visto="$escrita"
      elif ((escrita >= visto + 2)); then
        return 0
      fi
    fi
    [[ -n "$form_pid" ]] && ! kill -0 "$form_pid" 2> /dev/null && return 0
    pausa 0.02
  done
  falha "o formulário não atendeu em ${PRAZO}s"
}

# Until the runner's window $1 is on screen and drawn.
pintada() {
  local fim=$((SECONDS + PRAZO))
  until le_estado && [[ "$expostas" == *" $(($1)) "* ]]; do
    ((SECONDS < fim)) || falha "a janela $(xdotool getwindowname "$1") não foi desenhada em ${PRAZO}s"
    pausa 0.02
  done
  processado
}

# Until N of the runner's windows are on screen and drawn (a list or menu
# that popped up carries no title to await it by).
espera_expostas() {
  local fim=$((SECONDS + PRAZO)) n
  while :; do
    if le_estado; then
      n="${expostas//[^ ]/}"
      ((${#n} - 1 >= $1)) && break
    fi
    ((SECONDS < fim)) || falha "esperava $1 janelas desenhadas em ${PRAZO}s"
    pausa 0.02
  done
  processado
}

# fecha_caixa TITULO FOTO: the message box of that title, once on screen and
# drawn, is photographed and closed with Enter; until it is gone.
fecha_caixa() {
  local caixa
  caixa="$(espera_janela "$1")"
  pintada "$caixa"
  foto "$2"
  xdotool windowactivate --sync "$caixa" key Return
  espera_sumir "$1"
}

# Qt takes a press within the program's double-click interval and distance
# of the last one (QStyleHints, "duplo MS PX" of the runner) as a double
# click: the widget under it gets no press, only the double click, which the
# registration forms' buttons ignore on purpose (one command per double
# click). So a click the script means as a new one, where the last click
# was, waits until that interval has passed since the last click was
# handled (its press read by the X server, whose clock is the one Qt
# compares; 50 ms more for the clocks' rounding).
duplo_ms=400 duplo_px=5 ultimo_xy="" ultimo_us=0

# clicou X Y: a click at X Y was handled just now.
clicou() {
  ultimo_xy="$1 $2"
  ultimo_us="$(agora_us)"
}

# fora_do_duplo X Y: until a press at X Y is no double click of the last.
fora_do_duplo() {
  local ux="${ultimo_xy% *}" uy="${ultimo_xy#* }" falta
  [[ -n "$ultimo_xy" ]] || return 0
  local dx=$(($1 - ux)) dy=$(($2 - uy))
  ((${dx#-} + ${dy#-} > duplo_px)) && return 0
  falta=$(((duplo_ms + 50) * 1000 - ($(agora_us) - ultimo_us)))
  ((falta <= 0)) || pausa_us "$falta"
}

clica() {
  local xy
  xy="$(ponto "$1")"
  # shellcheck disable=SC2086
  fora_do_duplo $xy
  # shellcheck disable=SC2086
  clique $xy
  processado
  # shellcheck disable=SC2086
  clicou $xy
}

# abre_runner CLASSE TITULO: starts $ABRE with CLASSE and a fresh positions
# file (its output in $trabalho/saida, errors in $trabalho/erros) and sets
# `janela` to its window titled exactly TITULO, once drawn.
abre_runner() {
  rm -f "$trabalho/posicoes"
  "$ABRE" "$1" "$trabalho/posicoes" > "$trabalho/saida" 2> "$trabalho/erros" &
  form_pid=$!
  janela="$(espera_janela "^$2\$")"
  pintada "$janela"
}
