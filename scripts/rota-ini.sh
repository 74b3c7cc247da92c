# The keys of a terminal's rota.ini as the program reads them, and the
# SYSDBA password this installation's server was given, for the scripts that
# act on the terminal's server and database (start-firebird, prepare-run)
# and those that connect to it (tests, benchmarks). Sourced; PROGRAM_DIR is
# the program folder (build/bin).

# Whether $1 is an IPv4 address of this computer (any of 127.0.0.0/8, or one
# of its interfaces): the server could not listen on any other.
own_address() {
  local a b c d n
  IFS=. read -r a b c d <<<"$1"
  [[ "$1" =~ ^[0-9]{1,3}(\.[0-9]{1,3}){3}$ ]] || return 1
  for n in "$a" "$b" "$c" "$d"; do [ "$((10#$n))" -le 255 ] || return 1; done
  [ "$((10#$a))" -eq 127 ] && return 0
  [ "$1" = 0.0.0.0 ] && return 0
  hostname -I 2>/dev/null | tr ' ' '\n' | grep -qxF "$1"
}

# A key of [CONEXAO] in the terminal's rota.ini, read as the program reads
# it: names in any case, blanks around names and value dropped, one pair of
# matching quotes removed.
rota_value() {
  [ -f "$PROGRAM_DIR/rota.ini" ] || return 0
  # Carriage returns dropped by awk itself (gsub on $0 splits it again).
  awk -F= -v key="$1" '
      function trim(t) { gsub(/^[ \t]+|[ \t]+$/, "", t); return t }
      { gsub(/\r/, "") }
      /^[ \t]*\[/ { s = toupper(trim($0)); next }
      s == "[CONEXAO]" && NF > 1 && toupper(trim($1)) == key {
        v = trim(substr($0, index($0, "=") + 1))
        q = substr(v, 1, 1)
        if (length(v) >= 2 && (q == "\"" || q == "\047") && substr(v, length(v), 1) == q) v = substr(v, 2, length(v) - 2)
        print v; exit
      }' <"$PROGRAM_DIR/rota.ini"
}

# The SYSDBA password this terminal connects with: SENHA, or the program's
# default when rota.ini has none. A server never takes that default:
# scripts/start-firebird gives it a password of its own.
DEFAULT_PASSWORD=pondwrift
terminal_password() {
  local senha
  senha="$(rota_value SENHA)"
  echo "${senha:-$DEFAULT_PASSWORD}"
}

# The file where scripts/start-firebird keeps the SYSDBA password it gave
# this installation's server: beside the server's configuration (PDV_FB_CONF,
# or the Debian one), mode 0600, only root reads it.
sysdba_password_file() {
  echo "$(dirname -- "${PDV_FB_CONF:-/etc/firebird/3.0/firebird.conf}")/pdv-senha-sysdba"
}

# A key (PORTA, SENHA) of the file scripts/servidor-teste names in
# PDV_FB_TESTE for the tests and benchmarks it runs: the server of that run.
test_server_value() {
  [ -n "${PDV_FB_TESTE:-}" ] || return 0
  sed -n "s/^$1=//p" "$PDV_FB_TESTE" 2>/dev/null | head -n 1
}

# The SYSDBA password the tests and benchmarks connect with: that of the
# server scripts/servidor-teste started for their run; run by hand without
# it, PDV_FB_PASSWORD, or the one kept in sysdba_password_file, or, for a
# server scripts/start-firebird never set up, the program's default.
server_password() {
  local senha
  senha="$(test_server_value SENHA)"
  [ -n "$senha" ] || senha="${PDV_FB_PASSWORD:-}"
  [ -n "$senha" ] || { IFS= read -r senha <"$(sysdba_password_file)"; } 2>/dev/null || true
  echo "${senha:-$DEFAULT_PASSWORD}"
}

# The port of that server on 127.0.0.1 (3050 without scripts/servidor-teste).
server_port() {
  local porta
  porta="$(test_server_value PORTA)"
  echo "${porta:-3050}"
}

# Whether this terminal is a client of another terminal's server (MODULO=CLIENTE):
# its SERVIDOR and SENHA are that server's, not of the one here.
# (CLIENTE in any case of its ASCII letters.)
client_terminal() { [[ "$(rota_value MODULO)" =~ ^[Cc][Ll][Ii][Ee][Nn][Tt][Ee]$ ]]; }

# The database this terminal uses: BANCO of its rota.ini, or the default,
# with a path written the Windows way (\srv\dados\VANTORA.FDB) read as the
# program reads it (/srv/dados/VANTORA.FDB).
database_path() {
  local banco
  banco="$(rota_value BANCO)"
  banco="${banco//\\//}"
  echo "${banco:-$PROGRAM_DIR/DADOS/VANTORA.FDB}"
}

# A path as it is pasted into a shell, as scripts/upgrade-db writes it
# (Python's shlex.quote): as it is when it holds only letters, digits and
# @%+=:,./_- of ASCII, otherwise in single quotes.
shell_quote() {
  local LC_ALL=C q="'\"'\"'"
  if [[ -n "$1" && "$1" != *[!a-zA-Z0-9@%+=:,./_-]* ]]; then
    printf '%s' "$1"
  else
    printf "'%s'" "${1//\'/$q}"
  fi
}

# Whether the terminal's SERVIDOR is this computer: its database is a file
# here, which the scripts on this computer can reach.
local_server() {
  local servidor
  servidor="$(rota_value SERVIDOR)"
  servidor="${servidor#"${servidor%%[![:space:]]*}"}"
  servidor="${servidor%"${servidor##*[![:space:]]}"}"
  case "${servidor,,}" in
    "" | localhost | "$(hostname | tr '[:upper:]' '[:lower:]')") return 0 ;;
  esac
  own_address "$servidor"
}

# The lock folder of this installation's Firebird, shared by its server and
# every engine the scripts embed (isql-fb on a database file): PDV_FB_LOCK,
# or one under /run, where only root makes folders (Debian's service keeps
# its run files beside it). Firebird's own default, /tmp/firebird, is anyone's
# to make first: a user who made it would hold locks there that every
# server and isql-fb waits on for good.
DEFAULT_LOCK_DIR=/run/firebird3.0/lock
lock_dir() { echo "${PDV_FB_LOCK:-$DEFAULT_LOCK_DIR}"; }

# What is wrong with the folder $1, which the scripts run from or write in:
# success and what to say when it is a link, no folder, belongs to a user
# other than root, firebird and the one running the script, or other users
# may write in it (with group write, unless the group is root's or
# firebird's); nothing and failure when it can be used. The message names it
# by $2 ("A pasta de travas do Firebird"), says what another user could do
# through it ($3, "travar o servidor e o isql-fb") and how to mend a folder
# of another user or open to others ($4, "apague-a (sudo rm -rf …)"). Never
# waits.
folder_problem() {
  local dir="$1" name="$2" risk="$3" mend="$4" owner group mode fb_uid fb_gid shown
  fb_uid="$(id -u firebird 2>/dev/null || echo 0)"
  fb_gid="$(id -g firebird 2>/dev/null || echo 0)"
  shown="$(shell_quote "$dir")"
  if [ -L "$dir" ]; then
    echo "$name, $shown, é um link (para $(shell_quote "$(readlink "$dir")")), não uma pasta: outro usuário pode tê-lo" \
      "criado para $risk. Nada foi iniciado; apague-o (sudo rm $shown) e rode de novo."
    return 0
  fi
  if [ ! -d "$dir" ]; then
    local kind="um arquivo especial"
    [ -f "$dir" ] && kind="um arquivo comum, do usuário $(stat -c %U "$dir")"
    echo "$name, $shown, não é uma pasta: é $kind, que outro programa ou usuário pôs ali. Nada foi iniciado;" \
      "apague-o (sudo rm $shown) e rode de novo."
    return 0
  fi
  read -r owner group mode < <(stat -c '%u %g %a' "$dir")
  if [ "$owner" != 0 ] && [ "$owner" != "$fb_uid" ] && [ "$owner" != "$(id -u)" ]; then
    echo "$name, $shown, é do usuário $(stat -c %U "$dir"), não do root nem do usuário firebird: outro usuário pode" \
      "tê-la criado para $risk. Nada foi iniciado; $mend e rode de novo."
    return 0
  fi
  if (((8#$mode & 8#002) || ((8#$mode & 8#020) && group != 0 && group != fb_gid))); then
    echo "$name, $shown, pode ser alterada por outros usuários (modo $mode, grupo $(stat -c %G "$dir")): um deles" \
      "poderia $risk. Nada foi iniciado; $mend e rode de novo."
    return 0
  fi
  return 1
}

# Makes the lock folder when it is missing (the firebird user's, 0770, as
# the server makes its own) and checks the one there (folder_problem): what
# is wrong with it, and success; nothing and failure when it can be used.
# Never waits.
lock_dir_problem() {
  local dir fb_uid fb_gid
  dir="$(lock_dir)"
  fb_uid="$(id -u firebird 2>/dev/null || echo 0)"
  fb_gid="$(id -g firebird 2>/dev/null || echo 0)"
  if [ ! -e "$dir" ] && [ ! -L "$dir" ]; then
    if [ "$dir" = "$DEFAULT_LOCK_DIR" ] && [ ! -d "$(dirname "$dir")" ]; then
      # The service's run folder, removed by systemd when it stops.
      install -d -m 0770 -o "$fb_uid" -g "$fb_gid" "$(dirname "$dir")" 2>/dev/null
    fi
    if mkdir -m 0770 "$dir" 2>/dev/null; then
      [ "$(id -u)" -ne 0 ] || chown "$fb_uid:$fb_gid" "$dir"
    elif [ ! -e "$dir" ]; then
      echo "Não foi possível criar a pasta de travas do Firebird, $(shell_quote "$dir") (rode como root)."
      return 0
    fi
  fi
  folder_problem "$dir" "A pasta de travas do Firebird" "travar o servidor e o isql-fb" \
    "apague-a (sudo rm -rf $(shell_quote "$dir"))"
}

# Makes the folder $1 that a script writes in when it is missing (mode
# 0755, whatever the umask; its missing parents as the script's umask
# makes them) and checks it (folder_problem, with $2 to $4): what is wrong
# with it, and success; nothing and failure when it can be used.
own_folder_problem() {
  local dir="$1"
  if [ ! -e "$dir" ] && [ ! -L "$dir" ] && ! mkdir -p -m 0755 -- "$dir" 2>/dev/null && [ ! -e "$dir" ]; then
    echo "Não foi possível criar a pasta $(shell_quote "$dir")."
    return 0
  fi
  folder_problem "$@"
}
