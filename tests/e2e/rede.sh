# What the network scenarios share, sourced after comum.sh and programa.sh:
# the tools they need and a network namespace of their own (exit 77, the
# scenario skipped, where none can be made), a command run inside the
# terminal's namespace, and the wait for one of the program's windows.

# Exits unless every tool named is there and a network namespace can be made.
rede_requisitos() {
  local ferramenta
  for ferramenta in "$@"; do
    command -v "$ferramenta" > /dev/null || { echo "falta $ferramenta: rode scripts/install-deps.sh" >&2; exit 1; }
  done
  if ! unshare --net true 2> /dev/null; then
    echo "este sistema não permite um namespace de rede próprio: cenário pulado" >&2
    exit 77
  fi
}

# Runs a command in the terminal's network namespace (the process rede_pid).
na_rede() { nsenter --net="/proc/$rede_pid/ns/net" -- "$@"; }

# The program's window titled so, other than the main one, once on screen.
janela_do_programa() {
  local fim=$((SECONDS + PRAZO)) w
  while ((SECONDS < fim)); do
    for w in $(xdotool search --onlyvisible --name "$1" 2> /dev/null); do
      [[ "$w" != "$principal" ]] && { echo "$w"; return 0; }
    done
    kill -0 "$form_pid" 2> /dev/null || falha "o programa terminou esperando '$1'"
    sleep 0.05
  done
  falha "a janela '$1' não apareceu em ${PRAZO}s"
}
