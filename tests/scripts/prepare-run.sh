#!/usr/bin/env bash
# scripts/prepare-run leaves a complete program folder: with the database in
# place it only lays down the tax authority's schemas, and a service-status
# request validates against the folder's own Schemas/ (every file it imports
# is there), as the fiscal component validates it before sending.
set -euo pipefail

readonly ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d /tmp/pdv-prepare-run-XXXXXX)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin/DADOS"
: >"$work/bin/DADOS/VANTORA.FDB"  # a database already there is never created again
bash "$ROOT/scripts/prepare-run" "$work/bin"

cat >"$work/status.xml" <<'XML'
<consStatServ xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><tpAmb>2</tpAmb><cUF>16</cUF><xServ>STATUS</xServ></consStatServ>
XML
xmllint --noout --schema "$work/bin/Schemas/consStatServ_v4.00.xsd" "$work/status.xml"
for schema in nfe_v4.00.xsd envEvento_v1.00.xsd inutNFe_v4.00.xsd; do
  if [ ! -f "$work/bin/Schemas/$schema" ]; then
    echo "Falta $schema na pasta Schemas do programa"
    exit 1
  fi
done
[ -s "$work/bin/DADOS/VANTORA.FDB" ] && { echo "O banco existente foi recriado"; exit 1; }
echo "prepare-run: pasta do programa completa"
