#!/usr/bin/env bash
# The small registration forms on a real display, with real input events.
#
#   tests/e2e/cadastros/cadastros.sh ABRE_CADASTRO PASTA_DAS_FOTOS PARTE...
#
# Each PARTE is a form, or a flow of one, below (acabamento, garcon, formas,
# convenios, impressoras, usuarios, grupos, cancelar, clientes, fornecedores,
# produtos, entrada); CTest runs them in a few scenarios side by side, each on a
# display of its own.
#
# Starts its own X server (Xvfb, 1366x768; display PDV_XVFB_DISPLAY, or a free
# one) with a window manager. For each form, ABRE_CADASTRO opens it on a
# fresh database and tells where its controls are; the script clicks them
# with the mouse and types with the keyboard: first display, "Incluir",
# a new record typed and saved, the search by its text (in small letters)
# with Enter, the delete question (Qt's own box, answered No with Escape),
# "Fechar"; the payment forms' search "cartao" finds the cards; and Esc
# while typing a record, which asks before cancelling; the deletes refused
# (the only master user, a supplier with goods receipts, a combo's item). It
# checks that exactly one row was written and that the form window fits the
# screen; for users, products and goods receipt also what the rows hold.
# CTest runs it under LANG=C.UTF-8. Every step leaves a screenshot in PASTA_DAS_FOTOS.
set -euo pipefail

readonly ABRE="$1" FOTOS="$2"
shift 2
readonly PRAZO=90

# shellcheck source=tests/e2e/comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/../comum.sh"
# shellcheck source=tests/e2e/controles.sh
source "$(dirname "${BASH_SOURCE[0]}")/../controles.sh"
inicia_trabalho pdv-cadastros

# ---- the display ---------------------------------------------------------------

inicia_tela

# ---- one form ------------------------------------------------------------------

# abre CLASSE TITULO: starts the form on its database and waits for its
# window, which must fit the screen.
abre() {
  local classe="$1" titulo="$2"
  nome_foto="$classe"
  passo=0
  abre_runner "$classe" "$titulo"
  ponto advglwbtnbincluir > /dev/null
  foto inicio
  cabe_na_tela "$janela"
}

# pergunta_exclusao: "Excluir" asks in Qt's own box, answered No with Escape.
pergunta_exclusao() {
  clica advglwbtnbexcluir
  espera_janela "^Exclusão\$" > /dev/null
  foto pergunta
  xdotool key Escape  # No, the default
  espera_sumir "^Exclusão\$"
}

# recusa_exclusao TITULO FOTO: "Excluir" refused in Qt's own box of that
# title (no question first), closed with Enter.
recusa_exclusao() {
  clica advglwbtnbexcluir
  fecha_caixa "$1" "$2"
}

# fecha CLASSE: "Fechar"; the form's table has exactly one row more.
fecha() {
  local classe="$1" antes depois
  clica AdvMetroButton1
  wait "$form_pid" || falha "o formulário terminou com erro: $(cat "$trabalho/erros")"
  form_pid=""
  antes="$(sed -n 's/^linhas no início: //p' "$trabalho/saida")"
  depois="$(sed -n 's/^linhas: //p' "$trabalho/saida")"
  [[ "$depois" == "$((antes + 1))" ]] || falha "esperava $((antes + 1)) linhas, há '$depois'"
  echo "ok: $classe ($antes -> $depois linhas)"
}

# cenario CLASSE TITULO ENTERS_ANTES_DO_TEXTO [COM_IMAGEM]
cenario() {
  local classe="$1" titulo="$2" enters="$3" imagem="${4:-}"
  abre "$classe" "$titulo"

  clica advglwbtnbincluir
  foto incluir
  if [[ -n "$imagem" ]]; then
    local xy
    xy="$(ponto dbimgFOTO)"
    # shellcheck disable=SC2086
    xdotool mousemove $xy click --delay 0 3
    espera_expostas 2  # the image's menu
    foto menu-imagem
    xdotool key Escape
    processado
    clica dbedtCODIGO  # back on the record: the field after the code gets the text
    xdotool key Tab
  fi
  for _ in $(seq "$enters"); do xdotool key Return; done
  xdotool type --delay 30 "teste e2e"
  xdotool key Return  # to the next control
  processado
  foto digitado
  clica advglwbtnbgravar
  ponto advglwbtnbincluir > /dev/null  # the button column is back
  foto gravado

  # Found without its capitals: the delete question below needs the record
  # on screen.
  clica advglwbtnblocalizar
  clica rgOpcao1
  clica edtValorPesquisa
  xdotool type --delay 30 "e2e"
  xdotool key Return
  processado
  foto pesquisa
  pergunta_exclusao
  fecha "$classe"
}

# pesquisa OPCAO TEXTO: the search page, the option and the text (over what
# the box held) with Enter.
pesquisa() {
  clica advglwbtnblocalizar
  clica "rgOpcao$1"
  clica edtValorPesquisa
  xdotool key ctrl+a BackSpace
  xdotool type --delay 30 "$2"
  xdotool key Return
  processado
  foto pesquisa
}

# The small forms, each the same way (cenario above).
parte_acabamento() { cenario TfcadAcabamento "Acabamentos" 0; }
parte_garcon() { cenario TfcadGarcon "Garçon" 0 imagem; }
parte_convenios() { cenario TfcadConvenios "Convênios" 1; }
parte_impressoras() { cenario TfcadImpressoras "Impressoras" 0; }

# clica_duplo CONTROLE: a double click, as a hurried hand gives it.
clica_duplo() {
  local xy
  xy="$(ponto "$1")"
  # shellcheck disable=SC2086
  fora_do_duplo $xy
  # shellcheck disable=SC2086
  xdotool mousemove $xy click --repeat 2 --delay 80 1
  processado
  # shellcheck disable=SC2086
  clicou $xy
}

# Payment forms: a new one saved with a double click on "Gravar" (saved
# once, shown), edited and saved again; the cash form and PIX, which a
# closed register's payment uses, are not deleted, nor PIX's type changed;
# "Vezes" typed past its range is refused by its label, even where the
# stored value lies further out.
parte_formas() {
  abre TfcadFormasPagto "Formas de Pagamento"
  clica advglwbtnbincluir
  xdotool type --delay 30 "teste e2e"
  foto digitado
  clica_duplo advglwbtnbgravar
  ponto advglwbtnbalterar > /dev/null  # browsing: the button column is back
  foto gravado-duplo-clique
  clica advglwbtnbalterar
  clica dbedtDESCRICAO
  xdotool key ctrl+a
  xdotool type --delay 30 "vale e2e"
  clica advglwbtnbgravar
  ponto advglwbtnbalterar > /dev/null
  foto regravado
  # Both cards found without their accent nor capitals (typed in plain
  # ASCII: the keyboard of the test types no accent reliably); the delete
  # question needs the card on screen.
  pesquisa 1 "cartao"
  pergunta_exclusao
  pesquisa 0 "1"
  recusa_exclusao "^Aviso\$" dinheiro
  pesquisa 0 "2"
  recusa_exclusao "^Aviso\$" em-uso
  clica advglwbtnbalterar
  clica rbDebito
  clica advglwbtnbgravar
  fecha_caixa "^Erro\$" tipo-em-uso
  clica advglwbtnbcancelar
  ponto advglwbtnbalterar > /dev/null
  # PIX is stored with 150 installments, beyond the box's 1 to 99: shown as
  # stored. 120 typed anew is refused by its label (1 to 99, not to 150);
  # Down from the stored value lands on 99; each cancelled, PIX keeps 150.
  foto vezes-guardadas
  clica advglwbtnbalterar
  clica dbspnVEZES
  xdotool key ctrl+a
  xdotool type --delay 30 "120"
  processado
  foto vezes-120
  clica advglwbtnbgravar
  fecha_caixa "^Erro\$" vezes-120-fora-da-faixa
  clica advglwbtnbcancelar
  ponto advglwbtnbalterar > /dev/null
  clica advglwbtnbalterar
  clica dbspnVEZES
  xdotool key Down
  processado
  foto vezes-para-a-faixa
  clica advglwbtnbcancelar
  ponto advglwbtnbalterar > /dev/null
  # 200 typed in "Vezes" stays 200 on screen and is refused by its label
  # when saving; cancelled, PIX keeps what it had.
  clica advglwbtnbalterar
  clica dbspnVEZES
  xdotool key ctrl+a
  xdotool type --delay 30 "200"
  processado
  foto vezes-200
  clica advglwbtnbgravar
  fecha_caixa "^Erro\$" vezes-fora-da-faixa
  clica advglwbtnbcancelar
  ponto advglwbtnbalterar > /dev/null
  # Two terminals edit the second of two forms a search found: the other
  # renames it out of the search and gives it a discount. "Gravar" writes
  # nothing and says what the other saved, one field a line; after OK the
  # form shows that same form as stored (never the first of the list), and
  # the edit made from there renames it alone.
  pesquisa 1 "cart"
  clica btnlast
  foto segunda-de-duas
  clica advglwbtnbalterar
  clica dbedtDESCRICAO
  xdotool key ctrl+a
  xdotool type --delay 30 "debito e2e"
  kill -USR1 "$form_pid"
  ate "o outro terminal não gravou" grep -qx "outro terminal gravou" "$trabalho/saida"
  clica advglwbtnbgravar
  fecha_caixa "^Erro\$" alterada-em-outro-terminal
  ponto advglwbtnbalterar > /dev/null  # browsing: the button column is back
  foto debito-como-gravado
  clica advglwbtnbalterar
  clica dbedtDESCRICAO
  xdotool key ctrl+a
  xdotool type --delay 30 "debito loja"
  clica advglwbtnbgravar
  ponto advglwbtnbalterar > /dev/null
  foto debito-regravado
  fecha TfcadFormasPagto
  formas="$(sed -n 's/^conferido: //p' "$trabalho/saida")"
  [[ "$formas" == "1:DINHEIRO:0:1 2:PIX:0:150 3:CARTÃO DE CRÉDITO:0:1 4:DEBITO LOJA:1:1 5:VALE E2E:0:1" ]] ||
    falha "formas gravadas: '$formas'"
}

# Users: login and password typed, three rights ticked one by one (not
# master); the database holds exactly those.
parte_usuarios() {
  abre TfcadUsuarios "Usuários do Sistema"
  clica advglwbtnbincluir
  xdotool type --delay 30 "caixa2"
  xdotool key Return  # to the password
  xdotool type --delay 30 "abc123"
  for direito in dbchkVENDAS dbchkOPERACIONAL dbchkPEDIDOS; do
    clica "$direito"  # the box itself: the control is only as wide as its text
  done
  processado
  foto digitado
  clica advglwbtnbgravar
  ponto advglwbtnbincluir > /dev/null
  foto gravado
  pesquisa 1 "cai"
  pergunta_exclusao
  # The only master user stays: a warning says why, nothing is asked.
  pesquisa 1 "admin"
  recusa_exclusao "^Aviso\$" ultimo-master
  # Nor is he saved without the master box: every right goes with it, and
  # the save is refused saying why; cancelled, he stays as he was.
  clica advglwbtnbalterar
  clica dbchkBLOQUEIO
  foto sem-master
  clica advglwbtnbgravar
  fecha_caixa "^Erro\$" ultimo-master-gravado
  clica advglwbtnbcancelar
  ponto advglwbtnbalterar > /dev/null
  foto master-mantido
  fecha TfcadUsuarios
  direitos="$(sed -n 's/^conferido: //p' "$trabalho/saida")"
  [[ "$direitos" == "N SNNNNNNSSNNNNNNNN" ]] || falha "direitos gravados: '$direitos'"
}

# Groups: a new group, then a complement through its own panel.
parte_grupos() {
  abre TfcadGrupos "Grupos"
  clica advglwbtnbincluir
  xdotool type --delay 30 "porcoes"
  foto digitado
  clica advglwbtnbgravar
  ponto advglwbtnbincluir > /dev/null
  clica btIncluirComp
  ponto btGravaComp > /dev/null
  xdotool type --delay 30 "bacon extra"
  clica edtValorComp
  xdotool key ctrl+a
  xdotool type --delay 30 "4,50"
  foto complemento
  clica btGravaComp
  foto complemento-gravado
  pesquisa 1 "porc"
  pergunta_exclusao
  # A search that finds nothing leaves nothing to change: "Alterar" rests.
  pesquisa 1 "nada assim"
  clica advglwbtnbalterar
  ! grep -q "^advglwbtnbgravar " "$trabalho/posicoes" || falha "Alterar abriu um registro que a pesquisa não achou"
  foto alterar-sem-registro
  fecha TfcadGrupos
}

# Esc while a record is typed is "Cancelar": asked first (Qt's own box, No
# with Escape keeps the typing), never a silent close; then saved as usual.
parte_cancelar() {
  abre TfcadAcabamento "Acabamentos"
  clica advglwbtnbincluir
  xdotool type --delay 30 "sem gelo"
  xdotool key Escape
  espera_janela "^Cancelar\$" > /dev/null
  foto pergunta-esc
  xdotool key Escape  # No, the default: the record stays in editing
  espera_sumir "^Cancelar\$"
  ponto advglwbtnbgravar > /dev/null
  foto continua-editando
  clica advglwbtnbgravar
  ponto advglwbtnbincluir > /dev/null
  foto gravado
  fecha TfcadAcabamento
}

# Clients: a legal person, the CNPJ typed into its mask, the agreement chosen.
parte_clientes() {
  abre TfcadCliente "Clientes"
  clica advglwbtnbincluir
  xdotool type --delay 30 "teste e2e ltda"
  clica dbrgrpPESSOA1
  clica dbedtCPFCNPJ1
  xdotool key Home
  xdotool type --delay 30 "11444777000161"
  clica dblkcbbCONVENIO
  espera_expostas 2  # its list
  xdotool key Down Return
  processado
  foto digitado
  clica advglwbtnbgravar
  ponto advglwbtnbincluir > /dev/null
  foto gravado
  clica advglwbtnblocalizar
  clica rgOpcao2
  clica edtValorPesquisa
  xdotool type --delay 30 "444777"
  clica btnLocalizar
  foto pesquisa
  pergunta_exclusao
  # A search the database refuses leaves the form usable: a new client is
  # started and cancelled, the last list still there.
  clica advglwbtnblocalizar
  clica rgOpcao1
  clica edtValorPesquisa
  xdotool key ctrl+a BackSpace
  xdotool key --delay 100 Greek_OMEGA  # a letter the database's character set has not
  xdotool type --delay 30 "maria"
  processado
  foto omega-digitado
  xdotool key Return
  fecha_caixa "^Erro\$" pesquisa-recusada
  clica advglwbtnbincluir
  ponto advglwbtnbgravar > /dev/null
  foto incluir-depois-da-recusa
  clica advglwbtnbcancelar
  ponto advglwbtnbincluir > /dev/null
  fecha TfcadCliente
}

# Suppliers: a legal person, the CNPJ stored with its punctuation.
parte_fornecedores() {
  abre TfcadFornecedores "Fornecedores"
  clica advglwbtnbincluir
  xdotool type --delay 30 "distribuidora e2e"
  clica dbrgrpPESSOA1
  clica edtCPFCNPG
  xdotool key Home
  xdotool type --delay 30 "11444777000161"
  processado
  foto digitado
  clica advglwbtnbgravar
  ponto advglwbtnbincluir > /dev/null
  foto gravado
  pesquisa 2 "444.777"
  pergunta_exclusao
  # A supplier with goods receipts stays, as the error box says.
  pesquisa 1 "atacad"
  recusa_exclusao "^Erro\$" com-entradas
  fecha TfcadFornecedores
}

# Products: a new one saved without its short receipt name (it takes the
# name); the beer, an item of a combo, is not deleted (the warning names the
# combo), and renamed: its tax load of four places, and its printer and unit
# that no list holds (shown as their codes), nobody touched, stay. Two
# terminals edit the bucket (below).
parte_produtos() {
  abre TfcadProdutos "Produtos"
  clica advglwbtnbincluir
  clica dbedtNOME
  xdotool type --delay 30 "porcao de calabresa acebolada"
  for lista in dblkcbbGRUPO dblkcbbFORNECEDOR; do
    clica "$lista"
    espera_expostas 2  # its list
    xdotool key Down Return
    processado
  done
  foto digitado
  clica advglwbtnbgravar
  ponto advglwbtnbincluir > /dev/null
  foto gravado
  pesquisa 1 "cerveja lata"
  recusa_exclusao "^Aviso\$" item-de-combo
  clica advglwbtnbalterar
  clica dbedtNOME
  xdotool key ctrl+a
  xdotool type --delay 30 "cerveja lata 350ml"
  foto renomeado
  clica advglwbtnbgravar
  ponto advglwbtnbincluir > /dev/null
  foto renomeado-gravado
  # Two terminals edit the bucket: the other saves a new price and waiter's
  # share while this one types a new name. "Gravar" writes nothing and says
  # what the other saved; the form shows the bucket as stored.
  pesquisa 1 "balde"
  clica advglwbtnbalterar
  clica dbedtNOME
  xdotool key ctrl+a
  xdotool type --delay 30 "balde 10 latas"
  kill -USR1 "$form_pid"
  ate "o outro terminal não gravou" grep -qx "outro terminal gravou" "$trabalho/saida"
  clica advglwbtnbgravar
  fecha_caixa "^Erro\$" alterado-em-outro-terminal
  ponto advglwbtnbalterar > /dev/null  # browsing: the button column is back
  foto balde-como-gravado
  fecha TfcadProdutos
  produtos="$(sed -n 's/^conferido: //p' "$trabalho/saida")"
  [[ "$produtos" == "PORCAO DE CALAB|CERVEJA LATA 350ML|10.1250|7|CX9|BALDE DE CERVEJA|13.50" ]] ||
    falha "produtos gravados: '$produtos'"
}

# Goods receipt: the product code and Tab (the product is looked up), a
# quantity and a cost typed with a decimal comma, the line processed and
# saved (told, and shown selected in the list); a search date that is no
# date refused. The scenario runs under LANG=C.UTF-8: 8,00 is eight whatever the
# machine's locale.
parte_entrada() {
  abre TfcadEntrada "Entrada de Produtos"
  clica advglwbtnbincluir
  clica edtprod
  xdotool type --delay 30 "10"
  xdotool key Tab
  processado
  for campo_valor in edtquant:2 edtcusto:8,00; do
    clica "${campo_valor%%:*}"
    xdotool key ctrl+a
    xdotool type --delay 30 "${campo_valor#*:}"
  done
  processado
  foto digitado
  clica btnincprod
  foto processado
  clica advglwbtnbgravar
  # The save is told, and the list shows the new entry selected.
  fecha_caixa "^Informação\$" gravada-avisa
  ponto advglwbtnbincluir > /dev/null
  foto gravado
  # A search date that is no date is refused, the list left as it was.
  clica edtValorPesquisa
  xdotool type --delay 30 "32/13/2026"
  xdotool key Return
  fecha_caixa "^Erro\$" data-recusada
  foto lista-mantida
  fecha TfcadEntrada
  entrada="$(sed -n 's/^conferido: //p' "$trabalho/saida")"
  [[ "$entrada" == "2.000|8.00|16.00" ]] || falha "entrada gravada: '$entrada'"
}

(($# > 0)) || falha "nenhuma parte pedida"
for parte in "$@"; do
  declare -F "parte_$parte" > /dev/null || falha "parte desconhecida: $parte"
  "parte_$parte"
done
