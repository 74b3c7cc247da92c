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

xvfb_pid="" wm_pid="" form_pid="" nome_foto="" passo=0 xq_pid=""

# The window manager's settings (tests/e2e/openbox.xml): nothing bound on the
# inside of a window, so a click goes to the program when it is made.
OPENBOX_RC="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/openbox.xml"

encerra() {
  local rc=$? pid
  for pid in "$form_pid" "$xq_pid" "$wm_pid" "$xvfb_pid"; do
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

# Before a screenshot (programa.sh waits there for a window's first paint).
antes_da_foto() { :; }

foto() {
  antes_da_foto
  passo=$((passo + 1))
  scrot --overwrite "$(printf '%s/%s%02d-%s.png' "$FOTOS" "${nome_foto:+$nome_foto-}" "$passo" "$1")"
}

falha() {
  echo "FALHOU${nome_foto:+ ($nome_foto)}: $*" >&2
  foto falha || true
  exit 1
}

# The polls pause without a process of their own (a `sleep` each time costs
# a process start, which a loaded machine pays dearly): a read that waits on
# a pipe nobody writes to until its time is up.
exec {pausa_fd}<> <(:)
pausa() { read -r -t "$1" -u "$pausa_fd" _ || true; }

# pausa_us N: N microseconds.
pausa_us() {
  local s
  printf -v s '%d.%06d' $(($1 / 1000000)) $(($1 % 1000000))
  pausa "$s"
}

# The questions about the windows on screen (those a title or class matches)
# go to one helper (tests/e2e/janelas.cpp) holding its
# connection to the display, started with the display: a poll costs no process
# start. It answers each line with its lines and a dot, through two named
# pipes in the work folder (the scenarios' own coprocess stays free).
JANELAS="${PDV_JANELAS:-$(dirname "${BASH_SOURCE[0]}")/../../build/tests/janelas}"
[[ -x "$JANELAS" ]] || { echo "falta o ajudante janelas ($JANELAS): compile os testes" >&2; exit 1; }

inicia_janelas() {
  mkfifo "$trabalho/janelas.pergunta" "$trabalho/janelas.resposta"
  "$JANELAS" < "$trabalho/janelas.pergunta" > "$trabalho/janelas.resposta" &
  xq_pid=$!
  exec {xq_escreve}> "$trabalho/janelas.pergunta" {xq_le}< "$trabalho/janelas.resposta"
}

# pergunta PERGUNTA...: its answer's lines in `resposta`; the scenario ends
# should the helper have gone (the display with it).
pergunta() {
  local linha
  resposta=()
  kill -0 "$xq_pid" 2> /dev/null && printf '%s\n' "$*" >&"$xq_escreve" || falha "o ajudante janelas terminou"
  while read -r -u "$xq_le" linha; do
    [[ "$linha" == . ]] && return 0
    resposta+=("$linha")
  done
  falha "o ajudante janelas terminou"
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
    pausa 0.1
  done
}

# visivel PADRAO: whether a visible window's title matches (its ids in
# `resposta`).
visivel() {
  pergunta nome "$1"
  ((${#resposta[@]}))
}

# espera_janela PADRAO [EXCETO]: the id of a visible window whose title
# matches (other than the window EXCETO), once it is on screen; the program
# under test must stay alive meanwhile.
espera_janela() {
  local padrao="$1" exceto="${2:-}" fim=$((SECONDS + PRAZO)) w
  while ((SECONDS < fim)); do
    visivel "$padrao" || true
    for w in "${resposta[@]}"; do
      [[ "$w" != "$exceto" ]] && { echo "$w"; return 0; }
    done
    [[ -n "$form_pid" ]] && ! kill -0 "$form_pid" 2> /dev/null && falha "o programa terminou esperando '$padrao'"
    pausa 0.02
  done
  falha "a janela '$padrao' não apareceu em ${PRAZO}s"
}

# espera_sumir PADRAO [EXCETO]: until no visible window but EXCETO matches.
espera_sumir() {
  local padrao="$1" exceto="${2:-}" fim=$((SECONDS + PRAZO)) w resta
  while ((SECONDS < fim)); do
    resta=""
    visivel "$padrao" || true
    for w in "${resposta[@]}"; do
      [[ "$w" != "$exceto" ]] && resta="$w"
    done
    [[ -z "$resta" ]] && return 0
    pausa 0.02
  done
  falha "a janela '$padrao' não fechou em ${PRAZO}s"
}

# What a program without the runners' report (tests/e2e/controles.sh) has
# drawn is read off the screen: REGIAO is "X,Y,W,H" on it.
# regiao REGIAO ARQUIVO: that part of the screen into the file.
regiao() { scrot --overwrite -a "$1" "$2"; }

# espera_mudar REGIAO ANTES O_QUE: until the region shows something other
# than the file ANTES; O_QUE says what did not happen otherwise.
espera_mudar() {
  local fim=$((SECONDS + PRAZO))
  while regiao "$1" "$trabalho/agora.png" && cmp -s "$2" "$trabalho/agora.png"; do
    ((SECONDS < fim)) || falha "$3 em ${PRAZO}s"
    pausa 0.1
  done
}

# espera_parada REGIAO: until the region holds still (drawn whole): two
# screenshots of it in a row alike, the last left in $trabalho/parada.png.
espera_parada() {
  local fim=$((SECONDS + PRAZO))
  regiao "$1" "$trabalho/parada.png"
  until regiao "$1" "$trabalho/agora.png" && cmp -s "$trabalho/parada.png" "$trabalho/agora.png"; do
    ((SECONDS < fim)) || falha "a tela não parou de mudar em ${PRAZO}s"
    mv "$trabalho/agora.png" "$trabalho/parada.png"
  done
}

# clique [MOUSEMOVE_ARGS]: one left click, the pointer first moved as xdotool's
# mousemove is told (nothing given: where it is). xdotool's click sleeps its
# --delay, 100 ms, after the last click too; none here: what follows a click
# waits for what the click does, never for time.
clique() {
  if (($#)); then
    xdotool mousemove "$@" click --delay 0 1
  else
    xdotool click --delay 0 1
  fi
}

# desenha_ao_clicar X Y O_QUE: a click at X Y that changes the whole screen
# (a view of the main window), once its change is drawn whole.
desenha_ao_clicar() {
  regiao 0,0,1366,768 "$trabalho/antes.png"
  clique "$1" "$2"
  espera_mudar 0,0,1366,768 "$trabalho/antes.png" "$3"
  espera_parada 0,0,1366,768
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
  openbox --config-file "$OPENBOX_RC" --startup "touch $trabalho/wm-pronto" > "$trabalho/openbox.log" 2>&1 &
  wm_pid=$!
  ate "o gerenciador de janelas não começou" test -e "$trabalho/wm-pronto"
  inicia_janelas
  unset QT_QPA_PLATFORM
}
