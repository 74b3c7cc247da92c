#!/usr/bin/env bash
# The settings form on a real display, with real input events.
#
#   tests/e2e/config/configuracao.sh ABRE_CONFIGURACAO PASTA_DAS_FOTOS
#
# Starts its own X server (Xvfb, 1366x768; display PDV_XVFB_DISPLAY, or a free
# one) with a window manager. ABRE_CONFIGURACAO opens the form on a fresh
# database with the fake tax authority and tells where its controls are; the
# script types a service rate of three places (refused, naming "% Serviço",
# and cancelled), clicks through every page, changes the company name and the REST
# port, shows the app's pair ("Mostrar"), picks the certificate from the store list and the city from the city
# lookup, types a mail port that is no number (the save refused in Qt's own
# error box, closed with Enter) and mends it, saves (Qt's own message box,
# answered with Enter), asks the service status (the answer window, closed
# with its OK) and closes the form. It checks the window fits the screen and
# what was saved: the services' state taken from the city, the service rate
# nobody typed kept with its four places. Every step leaves a screenshot in
# PASTA_DAS_FOTOS.
set -euo pipefail

readonly ABRE="$1" FOTOS="$2"
readonly PRAZO=90

# shellcheck source=tests/e2e/comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/../comum.sh"
# shellcheck source=tests/e2e/controles.sh
source "$(dirname "${BASH_SOURCE[0]}")/../controles.sh"
inicia_trabalho pdv-configuracao

# Replaces the text of an edit by typing.
digita() {
  clica "$1"
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$2"
}

inicia_tela

"$ABRE" "$trabalho/posicoes" > "$trabalho/saida" 2> "$trabalho/erros" &
form_pid=$!
janela="$(espera_janela "^Configurações\$")"
ponto btnEditar > /dev/null
cabe_na_tela "$janela"
foto cadastro

clica btnEditar
foto alterar
# A service rate of more places than its edit shows is refused, the field
# named by its label with the rule; "Cancelar" drops it, the rate stays.
digita edtSERVICO "10,125"
clica advglwbtnbgravar
fecha_caixa "^Erro\$" taxa-recusada
clica advglwbtnbcancelar
clica btnEditar
for aba in 1 2 3 4 5; do
  clica "aba$aba"
  foto "pagina-$aba"
done
digita edtPortaRDW 9095
# The app's pair the REST server generated: the password shown on request.
foto par-oculto
clica btnMostrarSenhaApp
foto par-mostrado
clica aba1
clica btcert1
lista="$(espera_janela "^Selecione o Certificado\$")"
pintada "$lista"
cabe_na_tela "$lista"
foto certificados
clica btnOK
clica aba0
clica sb_cidades
cidades="$(espera_janela "^Pesquisa Cidades\$")"
pintada "$cidades"
cabe_na_tela "$cidades"
xdotool type --delay 20 "sorocaba"
xdotool key Return
processado
foto cidades
clica btnSelecionar
espera_sumir "^Pesquisa Cidades\$"
processado
digita edtEMPRESA "BAR BOA MESA"
foto digitado
# A mail port that is no number is refused at the save, saying which.
clica aba3
digita edtMAIL_PORTA "ABC"
clica advglwbtnbgravar
fecha_caixa "^Erro\$" porta-recusada
digita edtMAIL_PORTA "587"
clica aba0
clica advglwbtnbgravar
aviso="$(espera_janela "^pdv|Vantora|Mensagem|Informação|abre_configuracao")"
pintada "$aviso"
foto gravado
xdotool key Return
processado

clica aba1
clica btStatus
# With "Visualizar" on, the exchange's summary comes first in a message box.
resumo="$(espera_janela "^abre_configuracao\$")"
pintada "$resumo"
foto resumo-da-troca
xdotool windowactivate --sync "$resumo" key Return
resposta="$(espera_janela "^Status WebService\$")"
pintada "$resposta"
cabe_na_tela "$resposta"
foto resposta
clica btnOK
foto fechou-resposta

clica btValidade
pintada "$(espera_janela "^abre_configuracao\$")"
foto validade
xdotool key Return
processado

clica AdvMetroButton1
fim=$((SECONDS + PRAZO))
while kill -0 "$form_pid" 2> /dev/null; do
  ((SECONDS < fim)) || falha "o formulário não fechou"
  pausa 0.1
done
wait "$form_pid" || falha "o formulário terminou com erro: $(cat "$trabalho/erros")"
form_pid=""
saida="$(cat "$trabalho/saida")"
grep -qx "empresa: BAR BOA MESA" <<< "$saida" || falha "empresa não gravada: $saida"
grep -qx "cidade: Sorocaba|SP|3552205" <<< "$saida" || falha "cidade não gravada: $saida"
grep -qx "ws_uf: SP" <<< "$saida" || falha "UF dos serviços não gravada: $saida"
grep -qx "servico: 10.1250" <<< "$saida" || falha "taxa de serviço regravada: $saida"
grep -qx "RDW.Porta: 9095" <<< "$saida" || falha "porta não gravada: $saida"
grep -qx "OUTRO.Chave: 1" <<< "$saida" || falha "chave de outro programa perdida: $saida"
grep -qx "RDW.Usuario: o gerado" <<< "$saida" || falha "usuário do app mudou: $saida"
grep -qx "RDW.Senha: a gerada" <<< "$saida" || falha "senha do app mudou: $saida"
grep -qx "par visto: sim" <<< "$saida" || falha "o par mostrado não ficou visto: $saida"
echo "configuracao: ok"
