# The checks of a script test: `check WHAT COMMAND...` runs the command and
# says "ok: WHAT" or "FALHOU: WHAT" (with what the last run of the script
# under test said, $out, when there is one), counting the failures in
# $failures. Sourced.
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
