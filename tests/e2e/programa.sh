# What the scenarios of the real program share: its mouse and keys, and the
# database as isql-fb reads it (SENHA_FB, banco and trabalho set by the
# script; falha and PRAZO too).

clica() { xdotool mousemove "$1" "$2" click 1; }
tecla() { xdotool key --clearmodifiers "$@"; }
digita() { xdotool type --delay 40 "$1"; }

# The rows of a query, blanks squeezed, one per line; the password through the
# environment, never on the command line.
sql() {
  printf 'SET HEADING OFF;\n%s\n' "$1" |
    ISC_USER=SYSDBA ISC_PASSWORD="$SENHA_FB" isql-fb -q "127.0.0.1:$banco" 2> "$trabalho/isql.log" |
    sed -e 's/[[:space:]]\+/ /g' -e 's/^ //' -e 's/ $//' | grep -v '^$' || true
}

# The query's rows become the expected text (the program commits in its own time).
confere() {
  local obtido fim=$((SECONDS + PRAZO))
  while :; do
    obtido="$(sql "$1")"
    [[ "$obtido" == "$2" ]] && return 0
    ((SECONDS < fim)) || falha "$1 => '$obtido', esperado '$2'"
    sleep 0.2
  done
}
