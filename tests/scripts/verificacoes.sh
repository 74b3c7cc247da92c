# The checks of a script test: `check WHAT COMMAND...` runs the command and
# says "ok: WHAT" or "FALHOU: WHAT" (with what the last run of the script
# under test said, $out, when there is one), counting the failures in
# $failures; and system_python. Sourced.
failures=0
check() {
  local what="$1"
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FALHOU: $what" >&2
    [ -z "${out:-}" ] || sed 's/^/    | /' <<<"$out" >&2
    failures=$((failures + 1))
  fi
}

# Debian's Python for the test and every script it runs (`python3` first in
# PATH, a link in folder $1 to /usr/bin/python3), as on the bar's machine: a
# version manager's shim found first in PATH (pyenv's) starts a dozen shells
# before each Python, seconds each on a loaded machine.
system_python() {
  [ -x /usr/bin/python3 ] || return 0
  mkdir -p "$1"
  ln -sf /usr/bin/python3 "$1/python3"
  PATH="$1:$PATH"
}
