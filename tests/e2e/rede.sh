# What the network scenarios share, sourced after comum.sh and programa.sh:
# their tools and the check that a network namespace can be made (exit 77,
# the scenario skipped, where none can), the terminal's namespace, the
# relays that bring the server into it, its rota.ini, the program started in
# it, a command run inside it, the waits for the program's windows and for
# the program waiting on the network, the clock in ms, the cleanup, the
# cashier's start of the shift and lines typed on the quick sale.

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

# A window activated waits for its first paint only before a screenshot: the
# keys and clicks that follow are read in order after it (programa.sh).
PINTURA_NA_FOTO=1

# The relays run each in a process group of its own (their pids in
# `relays`), with the connections they forked: the group goes with them.
# Other helpers the scenario starts are in `avulsos`.
rede_pid="" relays=() avulsos=()

# The trap at exit: the relays, the helpers and the terminal's network go,
# then what comum.sh cleans up, with the script's status.
encerra_rede() {
  local rc=$? pid
  set +e  # the script's status is handed on below
  for pid in "${relays[@]}"; do kill -KILL -- "-$pid" 2> /dev/null; done
  for pid in "${avulsos[@]}"; do kill -KILL "$pid" 2> /dev/null; done
  [[ -n "$rede_pid" ]] && kill -KILL "$rede_pid" 2> /dev/null
  (exit $rc)
  encerra
}

# The start of a network scenario: its tools checked, its work folder under
# /tmp named NOME (open to the database server, which reads the database in
# it), the network's clean-up at exit and the display.
inicia_cenario_de_rede() {
  rede_requisitos socat setsid unshare nsenter ip ss isql-fb
  inicia_trabalho "$1"
  trap encerra_rede EXIT
  chmod 755 "$trabalho"
  inicia_tela
}

# The time now, in milliseconds.
agora_ms() { echo $(($(agora_us) / 1000)); }

# Runs a command in the terminal's network namespace (the process rede_pid).
na_rede() { nsenter --net="/proc/$rede_pid/ns/net" -- "$@"; }

# The program's window titled so, other than the main one, once on screen.
janela_do_programa() { espera_janela "$1" "$principal"; }

# The window titled so, shown and with the input focus (found again should
# the program make its window anew meanwhile); its id.
ativa_titulo() {
  local fim=$((SECONDS + PRAZO)) w
  while ((SECONDS < fim)); do
    w="$(espera_janela "$1")"
    xdotool windowactivate "$w" 2> /dev/null || true
    (($(xdotool getactivewindow 2> /dev/null || echo 0) == w)) && { echo "$w"; return 0; }
    pausa 0.1
  done
  falha "a janela '$1' não recebeu o foco"
}

# The cashier logs in as admin and opens the register with no float, as at
# the start of a shift (the main window is `principal`).
entra_e_abre_caixa() {
  local w
  w="$(ativa_titulo '^Acesso ao Sistema')"
  clique --window "$w" 380 191  # Usuário
  digita admin
  tecla Return
  digita 1234
  tecla Return
  tecla Return
  espera_sumir '^Acesso ao Sistema'
  w="$(janela_do_programa '^PDV Vantora$')"  # "Não existe caixa aberto!"
  ativa "$w"
  tecla Return
  espera_sem_popup "$principal"

  clica 1190 58  # Caixa
  w="$(ativa_titulo '^Abertura de Caixa')"
  eval "$(xdotool getwindowgeometry --shell "$w")"
  clica $((X + 120)) $((Y + 82))  # Abrir, with no float
  ativa_titulo '^Caixa$' > /dev/null
  tecla Left space  # Yes
  espera_sem_popup "$principal"
  confere "select count(*) from caixa where sit = 'A';" "1"
}

# The terminal's network: a namespace of its own (kept by the process
# rede_pid) with only its loopback up.
cria_rede() {
  unshare --net -- sleep 3600 &
  rede_pid=$!
  until [[ "$(readlink "/proc/$rede_pid/ns/net" 2> /dev/null)" != "$(readlink /proc/self/ns/net)" ]]; do
    kill -0 "$rede_pid" 2> /dev/null || falha "o namespace de rede não foi criado"
    pausa 0.05
  done
  na_rede ip link set lo up
}

# Until the relay inside the terminal's network listens on port 3050 of the
# address given.
espera_escuta() {
  local fim=$((SECONDS + PRAZO))
  until na_rede ss -ltn 'sport = :3050' | grep -q "$1"; do
    ((SECONDS < fim)) || falha "o repasse não escutou em ${PRAZO}s"
    pausa 0.05
  done
}

# The server, on 127.0.0.1:PORTA_DESTINO, reached from the terminal's
# network on ENDERECO:3050: a relay to a socket of the work folder and one
# from it inside the namespace; until the latter listens.
liga_ponte() {
  local destino="$1" endereco="$2"
  setsid socat UNIX-LISTEN:"$trabalho/firebird.sock",fork TCP:127.0.0.1:"$destino" 2> "$trabalho/repasse.log" &
  relays+=($!)
  setsid nsenter --net="/proc/$rede_pid/ns/net" -- \
    socat TCP-LISTEN:3050,bind="$endereco",reuseaddr,fork UNIX-CONNECT:"$trabalho/firebird.sock" 2> "$trabalho/ponte.log" &
  relays+=($!)
  espera_escuta "$endereco"
}

# The terminal's rota.ini (mode 0600: it holds the password): the server
# SERVIDOR on port 3050 of the terminal's network with the test database,
# TEMPO_CONEXAO only when given, no other servers.
escreve_rota() {
  (
    umask 077
    {
      printf '[CONEXAO]\nSERVIDOR=%s\nPORTA=3050\nBANCO=%s\nSENHA=%s\n' "$1" "$banco" "$SENHA_FB"
      if [[ -n "${2:-}" ]]; then printf 'TEMPO_CONEXAO=%s\n' "$2"; fi
      printf '[SERVIDORES]\nATIVO=N\n'
    } > "$pasta/rota.ini"
  )
}

# Whether the terminal has sent the server something it does not acknowledge,
# or is connecting to it: it waits on the cut network. (A connection being
# made has its SYN unacknowledged, 1 in Send-Q, so either case is the other.)
esperando_na_rede() {
  na_rede ss -tn "( dport = :3050 )" | awk 'NR > 1 && ($1 == "SYN-SENT" || $3 > 0) { achou = 1 } END { exit !achou }'
}

# Until the terminal waits on the cut network.
espera_na_rede() {
  local fim=$((SECONDS + PRAZO))
  until esperando_na_rede; do
    ((SECONDS < fim)) || falha "o programa não esperou pelo servidor em ${PRAZO}s"
    pausa 0.05
  done
}

# The real program in the program folder `pasta`, on the display, inside the
# terminal's network (the process form_pid).
inicia_terminal() {
  (
    cd "$pasta"
    unset QT_QPA_PLATFORM POS_UI_LOG POS_UI_ANSWERS POS_UI_INPUTS
    export XDG_RUNTIME_DIR="$trabalho"
    exec nsenter --net="/proc/$rede_pid/ns/net" -- ./pdv
  ) > "$trabalho/pdv.log" 2>&1 &
  form_pid=$!
}

# On the quick sale: the tab's number typed, then each product code with Enter.
lanca_na_comanda() {
  local codigo
  clica 120 118  # the tab's number
  tecla ctrl+a
  digita "$1"
  tecla Tab
  for codigo in "${@:2}"; do
    clica 905 148
    digita "$codigo"
    tecla Return
  done
}

# The relay REPASSE_CORTE (tests/e2e/repasse_corte) in front of the test
# server, run as the coprocess CORTE (its orders on ${CORTE[1]}, its words on
# ${CORTE[0]}, what it says of itself in corte.log), and the terminal's
# bridge led to it. Its further arguments go to the relay.
inicia_corte() {
  coproc CORTE { ISC_PASSWORD="$SENHA_FB" exec "$REPASSE_CORTE" "$PORTA_FB" "$banco" "$@" 2>"$trabalho/corte.log"; }
  avulsos+=("$CORTE_PID")
  read -r -t "$PRAZO" -u "${CORTE[0]}" porta_corte || falha "o repasse de corte não começou (corte.log)"
  liga_ponte "$porta_corte" 127.0.0.1
}
