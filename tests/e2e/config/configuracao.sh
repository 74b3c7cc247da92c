#!/usr/bin/env bash
# The settings form on a real display, with real input events.
#
#   tests/e2e/config/configuracao.sh ABRE_CONFIGURACAO PASTA_DAS_FOTOS
#
# Starts its own X server (Xvfb, 1366x768; display PDV_XVFB_DISPLAY, or a free
# one) with a window manager. ABRE_CONFIGURACAO opens the form on a fresh
# database with the fake tax authority and tells where its controls are; the
# script clicks through every page, changes the company name and the REST
# port, picks the certificate from the store list, saves (Qt's own message box, answered with Enter), asks the service
# status (the answer window, closed with its OK) and closes the form. It
# checks the window fits the screen and what was saved. Every step leaves a
# screenshot in PASTA_DAS_FOTOS.
set -euo pipefail

readonly ABRE="$1" FOTOS="$2"
readonly PRAZO=30

for ferramenta in Xvfb openbox xdotool import; do
  command -v "$ferramenta" > /dev/null || { echo "falta $ferramenta: rode scripts/install-deps.sh" >&2; exit 1; }
done

trabalho="$(mktemp -d /tmp/pdv-configuracao.XXXXXX)"
rm -rf "$FOTOS"
mkdir -p "$FOTOS"
xvfb_pid="" wm_pid="" form_pid=""

encerra() {
  local rc=$?
  for pid in "$form_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill -KILL "$pid" 2> /dev/null || true
  done
  wait 2> /dev/null || true
  rm -rf "$trabalho"
  exit $rc
}
trap encerra EXIT

passo=0
foto() {
  passo=$((passo + 1))
  import -window root "$(printf '%s/configuracao-%02d-%s.png' "$FOTOS" "$passo" "$1")"
}

falha() {
  echo "FALHOU: $*" >&2
  foto falha || true
  exit 1
}

espera_janela() {
  local padrao="$1" fim=$((SECONDS + PRAZO)) w
  while ((SECONDS < fim)); do
    w="$(xdotool search --onlyvisible --name "$padrao" 2> /dev/null | head -n1 || true)"
    [[ -n "$w" ]] && { echo "$w"; return 0; }
    [[ -n "$form_pid" ]] && ! kill -0 "$form_pid" 2> /dev/null && falha "o formulário terminou esperando '$padrao'"
    sleep 0.1
  done
  falha "a janela '$padrao' não apareceu em ${PRAZO}s"
}

cabe_na_tela() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  ((X >= 0 && Y >= 0 && X + WIDTH <= 1366 && Y + HEIGHT <= 768)) ||
    falha "a janela ${WIDTH}x${HEIGHT}+${X}+${Y} não cabe na tela"
}

ponto() {
  local nome="$1" fim=$((SECONDS + PRAZO)) linha
  while ((SECONDS < fim)); do
    linha="$(grep -m1 "^$nome " "$trabalho/posicoes" 2> /dev/null || true)"
    [[ -n "$linha" ]] && { echo "${linha#* }"; return 0; }
    sleep 0.1
  done
  falha "o controle '$nome' não ficou visível"
}

clica() {
  local xy
  xy="$(ponto "$1")"
  # shellcheck disable=SC2086
  xdotool mousemove $xy click 1
  sleep 0.4
}

# Replaces the text of an edit by typing.
digita() {
  clica "$1"
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$2"
}

if [[ -n "${PDV_XVFB_DISPLAY:-}" ]]; then
  Xvfb ":$PDV_XVFB_DISPLAY" -screen 0 1366x768x24 -nolisten tcp > "$trabalho/xvfb.log" 2>&1 &
  xvfb_pid=$!
  echo "$PDV_XVFB_DISPLAY" > "$trabalho/display"
else
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3> "$trabalho/display" > "$trabalho/xvfb.log" 2>&1 &
  xvfb_pid=$!
fi
for _ in $(seq 100); do [[ -s "$trabalho/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$trabalho/display")"
for _ in $(seq 100); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
openbox --startup "touch $trabalho/wm-pronto" > "$trabalho/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do [[ -e "$trabalho/wm-pronto" ]] && break; sleep 0.1; done
unset QT_QPA_PLATFORM

"$ABRE" "$trabalho/posicoes" > "$trabalho/saida" 2> "$trabalho/erros" &
form_pid=$!
janela="$(espera_janela "^Configurações\$")"
ponto btnEditar > /dev/null
cabe_na_tela "$janela"
foto cadastro

clica btnEditar
foto alterar
for aba in 1 2 3 4 5; do
  clica "aba$aba"
  foto "pagina-$aba"
done
digita edtPortaRDW 9095
clica aba1
clica btcert1
lista="$(espera_janela "^Selecione o Certificado\$")"
sleep 0.5
cabe_na_tela "$lista"
foto certificados
clica btnOK
sleep 0.3
clica aba0
digita edtEMPRESA "BAR BOA MESA"
foto digitado
clica advglwbtnbgravar
aviso="$(espera_janela "^pdv|Vantora|Mensagem|Informação|abre_configuracao")" || true
sleep 0.5
foto gravado
xdotool key Return
sleep 0.5

clica aba1
clica btStatus
resposta="$(espera_janela "^Status WebService\$")"
sleep 0.5
cabe_na_tela "$resposta"
foto resposta
clica btnOK
sleep 0.3
foto fechou-resposta

clica btValidade
espera_janela "^abre_configuracao\$" > /dev/null
sleep 0.5
foto validade
xdotool key Return
sleep 0.3

clica AdvMetroButton1
fim=$((SECONDS + PRAZO))
while kill -0 "$form_pid" 2> /dev/null; do
  ((SECONDS < fim)) || falha "o formulário não fechou"
  sleep 0.1
done
wait "$form_pid" || falha "o formulário terminou com erro: $(cat "$trabalho/erros")"
form_pid=""
saida="$(cat "$trabalho/saida")"
grep -qx "empresa: BAR BOA MESA" <<< "$saida" || falha "empresa não gravada: $saida"
grep -qx "RDW.Porta: 9095" <<< "$saida" || falha "porta não gravada: $saida"
grep -qx "OUTRO.Chave: 1" <<< "$saida" || falha "chave de outro programa perdida: $saida"
echo "configuracao: ok"
