# What the back office's real-display scripts share: their own X server
# (Xvfb, 1366x768) with a window manager, a work folder removed at the end,
# screenshots, failures and windows awaited by their titles.
#
# Sourced after the script sets FOTOS (the screenshots' folder) and PRAZO (the
# seconds a window, or anything else awaited, may take on a loaded machine).
# The program under test runs with its pid in `form_pid`: it is watched
# while a window is awaited and killed at the end, with the X server and the
# window manager. `inicia_trabalho PREFIXO` makes the work folder and sets
# the trap; `inicia_tela` starts the display (on
# :$PDV_XVFB_DISPLAY when set, else a free one). `nome_foto` (optional) names
# each screenshot's series.

for ferramenta in Xvfb openbox xdotool scrot; do
  command -v "$ferramenta" > /dev/null || { echo "falta $ferramenta: rode scripts/install-deps.sh" >&2; exit 1; }
done

xvfb_pid="" wm_pid="" form_pid="" nome_foto="" passo=0

encerra() {
  local rc=$? pid
  for pid in "$form_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill -KILL "$pid" 2> /dev/null || true
  done
  wait 2> /dev/null || true
  rm -rf "$trabalho"
  exit $rc
}

inicia_trabalho() {
  trabalho="$(mktemp -d "/tmp/$1.XXXXXX")"
  rm -rf "$FOTOS"
  mkdir -p "$FOTOS"
  trap encerra EXIT
}

foto() {
  passo=$((passo + 1))
  scrot --overwrite "$(printf '%s/%s%02d-%s.png' "$FOTOS" "${nome_foto:+$nome_foto-}" "$passo" "$1")"
}

falha() {
  echo "FALHOU${nome_foto:+ ($nome_foto)}: $*" >&2
  foto falha || true
  exit 1
}

# Microseconds since the epoch, whatever the locale's decimal mark (pt_BR
# writes EPOCHREALTIME with a comma, which arithmetic reads as its comma
# operator: the seconds would be lost).
agora_us() { echo "${EPOCHREALTIME/[.,]/}"; }

# Until the command given (its output dropped) succeeds; past PRAZO seconds
# the scenario fails saying what did not happen.
ate() {
  local oque="$1" fim=$((SECONDS + PRAZO))
  shift
  until "$@" > /dev/null 2>&1; do
    ((SECONDS < fim)) || falha "$oque em ${PRAZO}s"
    sleep 0.1
  done
}

# The id of a visible window whose title matches, once it is on screen; the
# program under test must stay alive meanwhile.
espera_janela() {
  local padrao="$1" fim=$((SECONDS + PRAZO)) w
  while ((SECONDS < fim)); do
    w="$(xdotool search --limit 1 --onlyvisible --name "$padrao" 2> /dev/null)" || true
    [[ -n "$w" ]] && { echo "$w"; return 0; }
    [[ -n "$form_pid" ]] && ! kill -0 "$form_pid" 2> /dev/null && falha "o programa terminou esperando '$padrao'"
    sleep 0.1
  done
  falha "a janela '$padrao' não apareceu em ${PRAZO}s"
}

# Until no visible window matches.
espera_sumir() {
  local padrao="$1" fim=$((SECONDS + PRAZO))
  while ((SECONDS < fim)); do
    xdotool search --onlyvisible --name "$padrao" > /dev/null 2>&1 || return 0
    sleep 0.1
  done
  falha "a janela '$padrao' não fechou em ${PRAZO}s"
}

# The window fits the 1366x768 screen.
cabe_na_tela() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1")"
  ((X >= 0 && Y >= 0 && X + WIDTH <= 1366 && Y + HEIGHT <= 768)) ||
    falha "a janela ${WIDTH}x${HEIGHT}+${X}+${Y} não cabe na tela"
}

inicia_tela() {
  if [[ -n "${PDV_XVFB_DISPLAY:-}" ]]; then
    Xvfb ":$PDV_XVFB_DISPLAY" -screen 0 1366x768x24 -nolisten tcp > "$trabalho/xvfb.log" 2>&1 &
    xvfb_pid=$!
    echo "$PDV_XVFB_DISPLAY" > "$trabalho/display"
  else
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3> "$trabalho/display" > "$trabalho/xvfb.log" 2>&1 &
    xvfb_pid=$!
  fi
  ate "o Xvfb não começou" test -s "$trabalho/display"
  export DISPLAY=":$(head -n1 "$trabalho/display")"
  ate "o Xvfb não atendeu" xdotool getmouselocation
  openbox --startup "touch $trabalho/wm-pronto" > "$trabalho/openbox.log" 2>&1 &
  wm_pid=$!
  ate "o gerenciador de janelas não começou" test -e "$trabalho/wm-pronto"
  unset QT_QPA_PLATFORM
}
