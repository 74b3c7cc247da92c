#!/usr/bin/env bash
# A terminal whose network to the database server is cut in the middle of a
# sale, played on the real program with real input events.
#
#   tests/e2e/rede_cortada.sh PDV PDVSENHA PASTA_DAS_FOTOS REPASSE_CORTE OLHA_JANELA
#
# The terminal runs in a network namespace of its own and reaches the
# test server (scripts/servidor-teste) on 127.0.0.1 through relays (socat, then
# REPASSE_CORTE, tests/e2e/repasse_corte.cpp) that it sees on its own
# 127.0.0.1:3050, with TEMPO_CONEXAO=3. The cashier logs in, opens
# the register, types two lines on the quick sale; the terminal's network is
# cut (its link goes down: what it sends is dropped, nothing is closed) and
# the sale processed. While the terminal waits, its window is hidden and
# shown again and must be drawn again (screenshot), and within TEMPO_CONEXAO
# plus a few seconds the cashier reads that the connection was lost and why;
# after OK the lines are still on screen. The network comes back and the
# sale, processed again, is saved once. Then another sale's commit reaches
# the server and its answer is lost on the way back (the relay drops it
# with the connection and closes the terminal's next connection, the one
# that asks the server whether the commit was stored, so the sale stays in
# doubt): the cashier reads the loss, the lines stay, the
# cashier corrects the tab, and processed again the sale is told saved and
# moved to the tab corrected, booked once; so too its payment, whose form
# stays open after the loss and, cancelled, asks the server first and is
# told saved and stored once. A third sale's answer is lost and, before it is
# processed again, the manager on terminal 2 cancels one of its lines at the
# orders map: the retry books only the other one and says which line was
# cancelled, where, by whom and when. A fourth sale, on tab 0, has its
# answer lost and, before it is processed again, terminal 2 receives tab 0
# and the manager there deletes that sale: the retry books nothing of it
# and says which sale held the lines, that it was deleted, where, by whom
# and when. Last, the register's closing has its
# commit's answer lost (the server answering the question that follows):
# the closing is known stored and says the register
# closed (status bar "Caixa: Fechado"), its report written once and
# printed. Before it, "Último Comprovante" on the orders map has its answer
# lost with the server out of reach: the cashier reads that it is not known
# yet, and the next click finds the receipt queued and queues it no second
# time; and a supply ("Sangria/Suprimento" of the register consultation) has
# its answer lost after the server stored it: the cashier reads that it was
# stored, and it is listed once. Needs root (a network namespace),
# the test server of scripts/servidor-teste on 127.0.0.1 and socat;
# exits 77 (skipped) where a network namespace cannot be made.
set -euo pipefail

readonly PDV="$1" PDVSENHA="$2" FOTOS="$3" REPASSE_CORTE="$4" OLHA_JANELA="$5"
readonly ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
readonly PRAZO=90     # seconds any one window may take to appear
readonly TEMPO=3      # TEMPO_CONEXAO of the terminal
readonly FOLGA=10     # seconds past it a loaded machine may take to say so

source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"
# shellcheck source=tests/e2e/programa.sh
source "$(dirname "${BASH_SOURCE[0]}")/programa.sh"
# shellcheck source=tests/e2e/rede.sh
source "$(dirname "${BASH_SOURCE[0]}")/rede.sh"
inicia_cenario_de_rede pdv-rede

# Waits for the relay to say it cut the answer to WHAT ("da entrada").
espera_corte() {
  local cortou
  read -r -t "$PRAZO" -u "${CORTE[0]}" cortou && [[ "$cortou" == cortou ]] ||
    falha "o repasse não cortou a resposta $1"
}

# The sale on tab COMANDA (default 2) processed with the answer to its
# commit dropped: the loss is told (screenshot FOTO) and, after OK, the lines
# stay on screen.
processa_sem_resposta() {
  local w
  echo "duvida select count(*) from pedidotemp where cliente = ${2:-2}" >&"${CORTE[1]}"
  clica 906 725  # (F12) Processar Pedido
  w="$(janela_do_programa '^Erro$')"
  espera_corte "da gravação ($1)"
  ativa "$w"
  foto "$1"
  tecla Return
  espera_sem_popup "$principal"
}

# ---- the database, the terminal's network and its relay -----------------------

prepara_programa

cria_rede
# The relay that can drop the answer of a commit, in front of the server.
inicia_corte

escreve_rota 127.0.0.1 "$TEMPO"
inicia_terminal

# ---- login, register, two lines on the quick sale -------------------------------

principal="$(espera_janela '^PDV Vantora$')"
entra_e_abre_caixa

lanca_na_comanda 1 3 9
foto venda-com-duas-linhas
cores_antes="$("$OLHA_JANELA" "$principal")"  # a window not drawn is one flat colour

# ---- the network cut under the sale being processed -----------------------------

na_rede ip link set lo down
corte=$(agora_ms)
# Hidden and shown again while it waits: drawn again from the program, which
# the X server does not keep for it (OLHA_JANELA looks while the terminal
# still waits on the network). The wait is the terminal's own TEMPO seconds,
# which even a quick look may outlast on a loaded machine; the sale is then
# processed again on the network still cut, a wait anew.
desenhada=""
for tentativa in 1 2 3 4 5; do
  clica 906 725  # (F12) Processar Pedido
  processa=$(agora_ms)
  # Until the terminal's statement waits on the cut network (sent, not acknowledged).
  espera_na_rede
  cores_agora="$("$OLHA_JANELA" "$principal" "$rede_pid" "$cores_antes")" && desenhada="$cores_agora" && break
  echo "a espera $tentativa acabou antes de a janela ser vista desenhada (cores: $cores_agora de $cores_antes)"
  ativa "$(janela_do_programa '^Erro$')"
  tecla Return
  espera_sem_popup "$principal"
done
[[ -n "$desenhada" ]] || falha "a janela não foi desenhada durante a espera em $tentativa tentativas (cores: $cores_agora de $cores_antes)"
foto janela-desenhada-durante-a-espera

w="$(janela_do_programa '^Erro$')"
mensagem=$(agora_ms)
ativa "$w"
foto conexao-perdida
echo "o corte foi dito $((mensagem - corte)) ms depois do corte, $((mensagem - processa)) ms depois de processar"
((mensagem - processa < (TEMPO + FOLGA) * 1000)) ||
  falha "a mensagem levou $((mensagem - processa)) ms (TEMPO_CONEXAO=$TEMPO s)"
# The message's text (the loss and its reason) is seen on the screenshot;
# the tests of the quick sale compare it exactly.
tecla Return
espera_sem_popup "$principal"
foto linhas-ainda-na-tela
confere "select count(*) from pedidotemp;" "0"

# ---- the network back: processed again, saved once ---------------------------

na_rede ip link set lo up
ativa "$principal"
clica 906 725  # (F12) Processar Pedido
w="$(ativa_titulo '^Recebimento')"
foto recebimento-depois-da-volta
clica 1124 676  # Cancelar: the tab stays open
w="$(janela_do_programa '^PDV Vantora$')"  # "A comanda 1 (…) continua aberta com…"
ativa "$w"
foto comanda-continua-aberta
tecla Return
espera_sem_popup "$principal"
confere "select cliente, produto, quantidade from pedidotemp order by produto;" "1 3 1.000
1 9 1.000"

# ---- a commit whose answer is lost: processed again, booked once ----------------

clica 120 118  # the tab's number
tecla ctrl+a
digita 2
tecla Tab
clica 905 148
digita 3
tecla Return
foto segunda-venda
processa_sem_resposta resposta-da-gravacao-perdida
foto linhas-na-tela-apos-a-resposta-perdida
confere "select cliente, produto, quantidade from pedidotemp where cliente = 2;" "2 3 1.000"
clica 120 118  # the tab's number: the cashier corrects it before processing again
tecla ctrl+a
digita 3
tecla Tab
clica 906 725  # (F12) Processar Pedido
w="$(janela_do_programa '^PDV Vantora$')"  # "O pedido já estava gravado… passado para a comanda 3."
ativa "$w"
foto pedido-ja-gravado-passado-para-a-comanda-3
tecla Return
confere "select cliente, produto, quantidade from pedidotemp where cliente in (2, 3);" "3 3 1.000"

# ---- its payment's commit answer lost too: confirmed again, stored once ----------

w="$(ativa_titulo '^Recebimento')"
clica 293 256  # DINHEIRO
w="$(ativa_titulo '^DINHEIRO')"
digita 20
tecla Return
espera_sumir '^DINHEIRO'
echo "duvida select count(*) from pedido where cliente = 3" >&"${CORTE[1]}"
clica 1027 676  # Confirmar (F12)
w="$(janela_do_programa '^Erro$')"
espera_corte "do recebimento"
ativa "$w"
foto recebimento-resposta-perdida  # "Erro ao Finalizar Recebimento" with the loss
tecla Return
w="$(ativa_titulo '^Recebimento')"  # still open with its payment
foto recebimento-aberto-apos-a-perda
confere "select count(*) from pedido where cliente = 3;" "1"
clica 1124 676  # Cancelar: the server is asked first
w="$(janela_do_programa '^PDV Vantora$')"  # "O recebimento já estava gravado…"
ativa "$w"
foto recebimento-ja-gravado-ao-cancelar
tecla Return
espera_sumir '^Recebimento'
espera_sem_popup "$principal"
confere "select count(*), sum(pago) from pedido where cliente = 3;" "1 20.00"
confere "select count(*) from pagcaixa p join pedido o on o.codigo = p.pedido where o.cliente = 3;" "1"
confere "select count(*) from pedidotemp where cliente in (2, 3);" "0"

# ---- a line cancelled on terminal 2 between the lost answer and the retry -------

lanca_na_comanda 2 3 9
processa_sem_resposta terceira-venda-resposta-perdida
# The manager on terminal 2's orders map: "Cancelar Item" of the second line
# with the supervisor password (that terminal's connection records who and
# where, as the program sets them at log-in).
sql "select rdb\$set_context('USER_SESSION', 'TERMINAL', '2') from rdb\$database;
select rdb\$set_context('USER_SESSION', 'OPERADOR', 'MARIA') from rdb\$database;
delete from pedidotemp where cliente = 2 and produto = 9;
commit;" > /dev/null
confere "select count(*) from pedidoscanc where cliente = 2 and terminal = 2 and lancamento is not null;" "1"
clica 906 725  # (F12) Processar Pedido
w="$(janela_do_programa '^PDV Vantora$')"  # "… O item 2 (…) foi cancelado no terminal 2 por MARIA em …"
ativa "$w"
foto item-cancelado-no-terminal-2-nao-lancado-de-novo
tecla Return
w="$(ativa_titulo '^Recebimento')"
clica 1124 676  # Cancelar: the tab stays open
w="$(janela_do_programa '^PDV Vantora$')"  # "A comanda 2 (…) continua aberta com…"
ativa "$w"
tecla Return
espera_sem_popup "$principal"
confere "select cliente, produto, quantidade from pedidotemp where cliente = 2;" "2 3 1.000"
confere "select count(*) from pedidoscanc where cliente = 2;" "1"

# ---- a sale received and deleted on terminal 2 between the lost answer and the retry

lanca_na_comanda 0 3 9
processa_sem_resposta quarta-venda-resposta-perdida 0
# Terminal 2 receives tab 0 (in cash), and the manager there deletes that
# sale with "Excluir Venda" (the consultation records it, then deletes it).
sql "update or insert into usuarios (codigo, login, senha) values (50, 'MARIA', 'x') matching (codigo);
commit;
set term ^;
execute block as
  declare p integer;
  declare v numeric(15, 2);
  declare c integer;
begin
  p = gen_id(COD_PEDIDO, 1);
  select sum(ptotal) from pedidotemp where cliente = 0 into :v;
  select codigo from caixa where sit = 'A' into :c;
  insert into pedido (codigo, data, hora, cliente, total, apagar, pago, troco, caixa)
    values (:p, current_date, current_time, 0, :v, :v, :v, 0, :c);
  insert into pedido_terminal (pedido, terminal) values (:p, 2);
  insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, pedido, lancamento)
    select 0, data, hora, produto, punitario, quantidade, ptotal, :p, lancamento from pedidotemp where cliente = 0;
  insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (1, :v, :c, :p, 50);
  update pedidotemp set cancelamento = 'N' where cliente = 0;
  delete from pedidotemp where cliente = 0;
end^
set term ;^
commit;
set term ^;
execute block as
  declare p integer;
begin
  select max(codigo) from pedido where cliente = 0 into :p;
  execute procedure registra_venda_excluida(:p, 50, 2);
  delete from prefechamento where tipo = 2 and pedido = :p;
  delete from itenspedido where pedido = :p;
  delete from pagcaixa where pedido = :p;
  delete from pedido where codigo = :p;
end^
set term ;^
commit;" > /dev/null
confere "select count(*), min(v.responsavel), min(v.terminal) from vendaexcluida_itens i join vendaexcluida v on v.codigo = i.venda where v.cliente = 0 and i.lancamento is not null;" "2 MARIA 2"
clica 906 725  # (F12) Processar Pedido
w="$(janela_do_programa '^PDV Vantora$')"  # "… foram recebidos na venda N, que foi excluída no terminal 2 por MARIA em …"
ativa "$w"
foto venda-excluida-no-terminal-2-nao-lancada-de-novo
tecla Return
espera_sem_popup "$principal"
foto nada-lancado-da-venda-excluida
confere "select count(*) from pedidotemp where cliente = 0;" "0"
confere "select count(*) from itenspedido i join vendaexcluida_itens e on e.lancamento = i.lancamento;" "0"

# ---- "Último Comprovante" on the orders map, its commit's answer lost in doubt ---

# The receipt of this terminal's last sale (tab 3's) is queued and the answer
# lost while the server stays out of reach for the question: the cashier
# reads that it is not known yet. Clicked again once the server answers, the
# receipt is found queued and not queued again.
ultima="$(sql "select max(pedido) from pedido_terminal where terminal = 1;")"
[[ -n "$ultima" ]] || falha "o terminal não tem venda fechada"
sql "delete from prefechamento where tipo = 2; commit;" > /dev/null
ativa "$principal"
desenha_ao_clicar 1073 58 "o mapa de pedidos não apareceu"  # Mapa de Pedidos, drawn for the photograph
foto mapa-antes-do-ultimo-comprovante
echo "duvida select count(*) from prefechamento where tipo = 2" >&"${CORTE[1]}"
clica 1088 695  # Último Comprovante
w="$(janela_do_programa '^PDV Vantora$')"  # "Erro ao processar impressão!" with the loss, not known yet
espera_corte "do comprovante"
ativa "$w"
foto ultimo-comprovante-resposta-perdida
tecla Return
espera_sem_popup "$principal"
confere "select count(*), max(pedido) from prefechamento where tipo = 2;" "1 $ultima"
clica 1088 695  # Último Comprovante again
w="$(janela_do_programa '^PDV Vantora$')"  # "O comprovante da venda N já estava na fila de impressão…"
ativa "$w"
foto ultimo-comprovante-ja-na-fila
tecla Return
espera_sem_popup "$principal"
confere "select count(*) from prefechamento where tipo = 2;" "1"

# ---- a supply on the register consultation, its commit's answer lost ------------

# "Sangria/Suprimento" of the management menu's "Caixas", the open register
# chosen: an entry of R$ 50,00 whose commit the server stores and whose
# answer is lost (the server answering the question that follows). The
# cashier reads that it was stored, and it is listed once, the form out of
# editing.
ativa "$principal"
clica 1306 58  # Configurações
menu="$(ativa_titulo '^Menu Gerencial')"
clique --window "$menu" 107 362  # Caixas
caixas="$(ativa_titulo '^Caixas$')"
clique --window "$caixas" 1122 53  # Sangria/Suprimento
clique --window "$caixas" 59 189  # Novo
clique --window "$caixas" 1130 116  # Entrada
clique --window "$caixas" 577 125  # Descrição
digita reforco
clique --window "$caixas" 677 152  # Valor
tecla ctrl+a
digita 50,00
foto entrada-digitada
echo "select count(*) from sangria where descricao = 'REFORCO'" >&"${CORTE[1]}"
clique --window "$caixas" 59 189  # Gravar
w="$(janela_do_programa '^PDV Vantora$')"  # "A entrada de R$ 50,00 foi gravada (a conexão caiu depois da gravação)."
espera_corte "da entrada"
ativa "$w"
foto entrada-gravada-apos-a-resposta-perdida
tecla Return
espera_sem_popup "$principal" "$menu" "$caixas"
ativa "$caixas"
foto entrada-listada-uma-vez
confere "select count(*), sum(valor), min(tipo) from sangria where descricao = 'REFORCO';" "1 50.00 E"
tecla Escape
espera_sumir '^Caixas$'
ativa "$menu"
tecla Escape
espera_sumir '^Menu Gerencial'
espera_sem_popup "$principal"
ativa "$principal"

# ---- the register's closing, its commit's answer lost ---------------------------

echo "select count(*) from caixa where sit = 'F'" >&"${CORTE[1]}"
clica 1190 58  # Caixa
w="$(ativa_titulo '^Fecha Caixa$')"  # the open lines of tabs 1 and 2 become losses
tecla Left
foto fecha-caixa-com-itens-em-aberto
tecla space
w="$(janela_do_programa '^PDV Vantora$')"  # "Caixa Fechado com sucesso! A conexão caiu depois de…"
espera_corte "do fechamento"
ativa "$w"
foto caixa-fechado-apos-a-resposta-perdida
tecla Return
espera_sem_popup "$principal"
foto barra-de-status-caixa-fechado
confere "select count(*) from caixa where sit = 'A';" "0"
confere "select count(*) from pedidotemp;" "0"
relatorios=("$pasta"/Caixas/Caixa_*.txt)
((${#relatorios[@]} == 1)) || falha "o fechamento gravou ${#relatorios[@]} relatórios"
grep -qaF "Fechamento do Caixa [ 000001 ]" "$pasta/impressora-caixa.txt" || falha "o fechamento não foi impresso"
foto fim
echo "rede cortada: $passo fotos em $FOTOS"
