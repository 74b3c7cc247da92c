#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with.
# Idempotent: asks apt only for what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools libqt6printsupport6 libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  firebird3.0-server firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  libxml2-dev libxml2-utils xmlsec1 libxmlsec1-dev libssl-dev openssl ca-certificates
  libp11-kit-dev p11-kit softhsm2 opensc
  libcurl4-openssl-dev curl
  libzxing-dev libjpeg-dev zlib1g-dev libminizip-dev
  libboost-dev libcpp-httplib-dev nlohmann-json3-dev
  libcups2-dev libxlsxwriter-dev qt6-charts-dev libqt6opengl6-dev
  poppler-utils zbar-tools unzip
  fonts-liberation2 fonts-dejavu-core
  locales procps iproute2 ccache mold python3 python3-openpyxl socat strace
  xvfb openbox xdotool scrot imagemagick libx11-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Instalando: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  # The Firebird server asks for a SYSDBA password through debconf: keep it quiet,
  # scripts/start-firebird sets the password itself.
  echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections || true
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# pt_BR locale: every test runs under it, as a terminal set up in Brazil runs.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf8$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi
