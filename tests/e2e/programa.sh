# What the scenarios of the real program share: its folder and database, its
# rota.ini, its mouse and keys, and the database as isql-fb reads it
# (trabalho, ROOT, PDV and PDVSENHA set by the script; falha and PRAZO too).
# The back office scenarios take `ativa` from here as well.

# The test server (scripts/servidor-teste): its port on 127.0.0.1 and its
# SYSDBA password, which goes only to files of root's alone and to the
# environment of the programs that use it.
SENHA_FB="$(source "$ROOT/scripts/rota-ini.sh" && server_password)"
PORTA_FB="$(source "$ROOT/scripts/rota-ini.sh" && server_port)"
readonly SENHA_FB PORTA_FB

# The program's folder in the work folder with a copy of the program and the
# demo database: sets pasta and banco. Its rota.ini holds the password: the
# folder is closed to every user but root and the server's group, which
# reaches the database in it.
prepara_programa() {
  pasta="$trabalho/programa"
  mkdir -p "$pasta"
  chgrp firebird "$pasta"
  chmod 710 "$pasta"
  cp "$PDV" "$pasta/pdv"
  banco="$pasta/DADOS/VANTORA.FDB"
  PDV_BIN="$(dirname "$PDVSENHA")" PDV_ADMIN_PASSWORD=1234 \
    python3 "$ROOT/tests/scripts/guardado.py" "${PDV_BANCOS_GUARDADOS:-$trabalho/guardado}" "$banco" --demo
  chmod 755 "$pasta/DADOS"
}

# The program folder's rota.ini (mode 0600): [CONEXAO] reaches the demo
# database on the test server; the lines given follow it.
escreve_rota_ini() {
  (umask 077 && printf '[CONEXAO]\nPORTA=%s\nBANCO=%s\nSENHA=%s\n%s\n' "$PORTA_FB" "$banco" "$SENHA_FB" "${1:-}" \
    > "$pasta/rota.ini")
}

clica() { clique "$1" "$2"; }
tecla() { xdotool key --clearmodifiers "$@"; }
digita() { xdotool type --delay 40 "$1"; }

# Clicks at a point of a window's inside: X from its left edge, or, when
# negative, from its right edge (the registration forms open as wide as their
# lists need, their buttons on the right).
clica_na() {
  local janela="$1" x="$2" y="$3" WINDOW X Y WIDTH HEIGHT SCREEN
  if ((x < 0)); then
    eval "$(xdotool getwindowgeometry --shell "$janela")"
    x=$((WIDTH + x))
  fi
  clique --window "$janela" "$x" "$y"
}

# A window is shown, has the input focus and has painted (after its first
# paint, 0.2 s unless given). With PINTURA_NA_FOTO set, the script's
# screenshot waits for that paint (espera_pintura) instead: the keys and
# clicks that follow need none, the program reads them in order after it.
pintura_us=0
ativa() {
  local w="$1" fim=$((SECONDS + PRAZO)) pausa="${2:-0.2}" frac
  while (($(xdotool getactivewindow 2> /dev/null || echo 0) != w)); do
    ((SECONDS < fim)) || falha "a janela $(xdotool getwindowname "$w") não recebeu o foco"
    xdotool windowactivate "$w" 2> /dev/null || true
    pausa 0.1
  done
  frac="${pausa#*.}000000"
  [[ "$pausa" == *.* ]] || frac=000000
  pintura_us=$(($(agora_us) + 10#${pausa%%.*} * 1000000 + 10#${frac:0:6}))
  [[ -n "${PINTURA_NA_FOTO:-}" ]] || espera_pintura
}

# Until the first paint of the window last activated is done.
espera_pintura() {
  local falta=$((pintura_us - $(agora_us)))
  ((falta <= 0)) || pausa_us "$falta"
}
antes_da_foto() { espera_pintura; }

# Until no pop-up of the program other than the given windows is on screen.
espera_sem_popup() {
  local fim=$((SECONDS + PRAZO)) w resta
  while ((SECONDS < fim)); do
    resta=""
    pergunta classe pdv
    for w in "${resposta[@]}"; do
      [[ " $* " != *" $w "* ]] && resta="$w"
    done
    [[ -z "$resta" ]] && return 0
    pausa 0.02
  done
  falha "a janela $(xdotool getwindowname "$resta") não fechou em ${PRAZO}s"
}

# The rows of a query, blanks squeezed, one per line; the password through the
# environment, never on the command line.
sql() {
  printf 'SET HEADING OFF;\n%s\n' "$1" |
    ISC_USER=SYSDBA ISC_PASSWORD="$SENHA_FB" isql-fb -q "127.0.0.1/$PORTA_FB:$banco" 2> "$trabalho/isql.log" |
    sed -e 's/[[:space:]]\+/ /g' -e 's/^ //' -e 's/ $//' | grep -v '^$' || true
}

# The query's rows become the expected text (the program commits in its own time).
confere() {
  local obtido fim=$((SECONDS + PRAZO))
  while :; do
    obtido="$(sql "$1")"
    [[ "$obtido" == "$2" ]] && return 0
    ((SECONDS < fim)) || falha "$1 => '$obtido', esperado '$2'"
    pausa 0.2
  done
}
