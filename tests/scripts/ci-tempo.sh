#!/usr/bin/env bash
# scripts/ci-tempo reads a ctest log as a Brazilian terminal runs it
# (pt_BR, whose decimal separator is the comma): the slowest test first, each
# time with its decimals, and the sum of them all.
set -euo pipefail

readonly ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d /tmp/pdv-ci-tempo-XXXXXX)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/Testing/Temporary"
cat >"$work/Testing/Temporary/LastTest.log" <<'LOG'
1/2 Test: RapidoTest
Test time =   0.25 sec
2/2 Test: LentoTest.C_UTC
Test time =  12.50 sec
LOG
saida="$(LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8 bash "$ROOT/scripts/ci-tempo" "$work")"
esperado="Os dez testes mais lentos (s):
    12.50  LentoTest.C_UTC
     0.25  RapidoTest
2 testes, soma dos tempos: 12.8 s"
if [ "$saida" != "$esperado" ]; then
  printf 'ci-tempo escreveu:\n%s\nesperado:\n%s\n' "$saida" "$esperado"
  exit 1
fi
echo "ci-tempo: tempos e soma certos em pt_BR"
